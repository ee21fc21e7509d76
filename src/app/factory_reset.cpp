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

    // The factory sections are read before anything changes: a file that
    // cannot be read must not put profiles of zeros over the user's.
    ProfileSettings factory[PROFILE_COUNT + 1];
    factory[1] = FactoryProfile1();
    for (int n = PROFILE_COUNT; n >= 2; --n) {
        if (!ReadProfile(*program.ports.files, config, n, true, factory[n])) {
            NotifyReadFailed(program, config);
            return;
        }
    }

    // The five profiles are one write of config.ini.
    ProfileTransaction save(*program.ports.files, config);
    PutFactoryProfile(program);
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        AddProfile(save, factory[1], 1);
        for (int n = PROFILE_COUNT; n >= 2; --n) AddProfile(save, factory[n], n);
        save.Seal();
    }
    SubmitSave(program, std::move(save));
    LoadProfile(program, config, program.config.currentProfile, false);

    const bool macrosLoaded = LoadMacros(program, program.paths.skinsDir + L"\\defMacro.dat");
    if (program.page.page == PAGE_ADVANCED) {
        if (program.hooks.refillMacroList) program.hooks.refillMacroList();
        program.ports.ui->RequestRepaint();
    }
    if (macrosLoaded) SaveMacros(program, program.paths.macroPath);

    ApplyConfiguration(program);
}

}  // namespace kdx
