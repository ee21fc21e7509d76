#include "app/factory_reset.h"

#include <mutex>

#include "base/program.h"
#include "base/save_failure.h"
#include "config/config_store.h"
#include "device/push.h"
#include "macro/macro_store.h"

namespace kdx {

namespace {

// Puts factory profile 1 into the model, as the reset's first step.
void PutFactoryProfile(Program& program) {
    const ProfileSettings factory = FactoryProfile1();
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    ConfigModel& model = program.config;
    model.settings = factory;
    for (int l = 0; l < DPI_LEVEL_COUNT; ++l) {
        model.appliedDpiSet[l] = factory.dpiSet[l];
        model.dpiSliderArea[l] = SliderAreaOf(l, factory.dpiSet[l]);
    }
}

}  // namespace

void RestoreFactoryDefaults(Program& program) {
    SaveFailureBatch batch(program);
    const std::wstring& config = program.paths.configPath;

    // The five profiles are one write of config.ini.
    ProfileTransaction save(*program.ports.files, config);
    const auto add = [&](int number) {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        AddProfile(save, program.config.settings, number);
    };
    PutFactoryProfile(program);
    add(1);
    for (int n = PROFILE_COUNT; n >= 2; --n) {
        LoadProfile(program, config, n, true);
        add(n);
    }
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        save.Seal();
    }
    if (save.Commit())
        NoteSaveSucceeded(program);
    else
        NotifySaveFailed(program, config);
    LoadProfile(program, config, program.config.currentProfile, false);

    LoadMacros(program, program.paths.skinsDir + L"\\defMacro.dat");
    if (program.page.page == PAGE_ADVANCED) {
        if (program.hooks.refillMacroList) program.hooks.refillMacroList();
        program.ports.ui->RequestRepaint();
    }
    if (!SaveMacros(program, program.paths.macroPath)) NotifySaveFailed(program, program.paths.macroPath);

    ApplyConfiguration(program);
}

}  // namespace kdx
