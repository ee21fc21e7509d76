#include "app/carry_out.h"

#include "app/factory_reset.h"
#include "app/share/share_commands.h"
#include "base/program.h"
#include "config/config_store.h"
#include "device/push.h"
#include "macro/macro_store.h"
#include "macro/recording_delays.h"
#include "ui/macro_list.h"

namespace kdx {

void CarryOut(Program& program, MainWindowView& window, const Actions& actions) {
    const Paths& paths = program.paths;
    for (const Action& action : actions) {
        switch (action.step) {
            case Step::RepaintWindow: window.RepaintWindow(); break;
            case Step::RepaintRegion: window.RepaintRegion(); break;
            case Step::PaintNow: window.PaintNow(); break;
            case Step::MoveWindow: window.MoveWindow(action.point); break;
            case Step::Minimise: window.Minimise(action.point); break;
            case Step::HideToTray: window.HideToTray(); break;
            case Step::OpenFunctionMenu: window.OpenFunctionMenu(action.value); break;
            case Step::DestroyFunctionMenu: window.DestroyFunctionMenu(); break;
            case Step::SaveProfile: SaveCurrentProfile(program); break;
            case Step::ImportProfile: ImportProfileOrShare(program); break;
            case Step::ExportProfile: ExportProfileOrShare(program); break;
            case Step::LoadProfile:
                // A profile that cannot be read is not chosen: the window
                // keeps showing the one it has.
                if (SelectProfile(program, action.value) && program.hooks.profileChosen)
                    program.hooks.profileChosen(action.value);
                break;
            case Step::DiscardEdits:
                // Config6 gets the level in use now, so that only the other
                // edits are undone.
                SaveDpiLevel(program, paths.configPath, PROFILE_OF_LAST_PUSH);
                LoadProfile(program, paths.configPath, PROFILE_OF_LAST_PUSH, false);
                break;
            case Step::ApplyConfiguration:
                ApplyConfiguration(program);
                if (program.hooks.profileChosen) program.hooks.profileChosen(program.config.currentProfile);
                break;
            case Step::RestoreFactoryDefaults: RestoreFactoryDefaults(program); break;
            case Step::StartPromptBlink: window.StartPromptBlink(); break;
            case Step::StartColorPreview: window.StartColorPreview(); break;
            case Step::CreateMacroControls: window.CreateMacroControls(); break;
            case Step::DestroyMacroControls: window.DestroyMacroControls(); break;
            case Step::RefillMacroList: RefillMacroList(program, window.MacroPage()); break;
            case Step::ImportMacros: ImportMacros(program); break;
            case Step::ExportMacros: ExportMacros(program); break;
            case Step::AddMacro: AddMacro(program, window.MacroPage()); break;
            case Step::DeleteMacro: DeleteMacro(program, window.MacroPage()); break;
            case Step::ToggleRecording: window.ToggleRecording(); break;
            case Step::ApplyRepeatCount: ApplyRepeatCount(program, window.MacroPage()); break;
            case Step::SwitchRepeatMode: SwitchRepeatMode(program, window.MacroPage()); break;
            case Step::SwitchUntilStopped: SwitchUntilStopped(program, window.MacroPage()); break;
            case Step::ChooseRecordDelays:
                if (!ChooseRecordDelays(program, window.MacroPage(), static_cast<uint8_t>(action.value)))
                    NotifySaveFailed(program, paths.configPath);
                break;
            case Step::SwitchRecordInjected:
                if (!ChooseRecordInjected(program, program.editing.recordInjected.load() == 0))
                    NotifySaveFailed(program, paths.configPath);
                break;
        }
    }
}

}  // namespace kdx
