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
    bool saved = true;

    PutFactoryProfile(program);
    saved = SaveProfile(program, config, 1) && saved;
    for (int n = PROFILE_COUNT; n >= 2; --n) {
        LoadProfile(program, config, n, true);
        saved = SaveProfile(program, config, n) && saved;
    }
    LoadProfile(program, config, program.config.currentProfile, false);

    LoadMacros(program, program.paths.skinsDir + L"\\defMacro.dat");
    if (program.page.page == PAGE_ADVANCED) {
        if (program.hooks.refillMacroList) program.hooks.refillMacroList();
        program.ports.ui->RequestRepaint();
    }
    saved = SaveMacros(program, program.paths.macroPath) && saved;

    ApplyConfiguration(program);
    if (!saved) NotifySaveFailed(program);
}

}  // namespace kdx
