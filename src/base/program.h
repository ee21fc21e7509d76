// Every process-wide record of the program in one place, with the ports it
// works through. The Windows program owns one; tests build their own with fakes.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "base/language.h"
#include "base/paths.h"
#include "base/save_failure.h"
#include "base/save_queue.h"
#include "config/config_model.h"
#include "device/device_link.h"
#include "device/host_action_state.h"
#include "macro/editing_state.h"
#include "macro/macro_model.h"
#include "platform/held_input.h"
#include "platform/ports.h"
#include "ui/page_state.h"
#include "ui/skin/skin_tables.h"

namespace kdx {

class HidBus;

struct Ports {
    ProfileFilePort* files = nullptr;
    HidBus* hid = nullptr;
    InputPort* input = nullptr;
    LauncherPort* launcher = nullptr;
    ClockPort* clock = nullptr;
    ThreadPort* threads = nullptr;
    UiPort* ui = nullptr;
    ForegroundPort* foreground = nullptr;  // none: nobody is warned
    // The whole files under `files` (the journal of a change that spans
    // config.ini and Macro.dat); none: such a change goes without one.
    FileStorePort* store = nullptr;
};

// Texts the program shows, exactly as the user sees them in English; in the
// program they come from Program::language, which may speak another.
inline const std::wstring PRODUCT_NAME = L"KORVIX3";
inline const std::wstring TEXT_FILE_MISSING = EnglishText(TextId::FileMissing);
inline const std::wstring TEXT_SKIN_VALUE_BAD = EnglishText(TextId::SkinValueBad);
inline const std::wstring TEXT_COLOR_PICK_WITHDRAWN = EnglishText(TextId::ColorPickWithdrawn);
inline const std::wstring TEXT_OVERFLOW = EnglishText(TextId::Overflow);
inline const std::wstring TEXT_SAVE_FAILED = EnglishText(TextId::SaveFailed);
inline const std::wstring TEXT_SAVE_FAILED_ADVICE = EnglishText(TextId::SaveFailedAdvice);

// Calls from the core back into the window layer; empty where there is none.
struct UiHooks {
    // Rebuilds the advanced page's macro list from the table (after an import
    // or a reset while that page is shown).
    std::function<void()> refillMacroList;
    // The mouse's DPI function changed the level (listener thread); the DPI
    // code now in use.
    std::function<void(int dpiCode)> dpiChangedByMouse;
    // The next-profile function switched to this profile (listener thread).
    std::function<void(int profile)> profileChangedByMouse;
    // The user picked a profile or applied one in the main window.
    std::function<void(int profile)> profileChosen;
    // A restore replaced the application rules in config.ini: whoever
    // follows them reads them again.
    std::function<void()> appProfilesReplaced;
    // The mouse's link failed while the mouse is there: it refused a report
    // of a push, or reads of it keep failing (any thread; the window hands it
    // to its presence as SystemEvent::LinkBroken).
    std::function<void()> linkBroken;
};

struct Program {
    Ports ports;
    UiHooks hooks;
    Paths paths;
    // The texts and font the program speaks in (English until start-up
    // reads the user's language).
    LanguageHolder language;

    // Building and sending a feature report is one step with respect to
    // every other sender and to the model updates it is built from: both
    // happen under this lock. It also guards the model fields that are not
    // atomics, and the macro table. Never show a message box while holding it.
    std::recursive_mutex lock;

    ConfigModel config;
    MacroTable macros;
    DeviceLink device;
    SkinTables skin;
    PageState page;
    FunctionMenuState menu;
    KeyboardFocus keyboard;
    EditingState editing;

    // The keys and buttons of the listener's shortcuts (copy, paste, close
    // window, mute), so that an interruption can let go of them.
    HeldInput shortcutInput{&ports.input};
    // The keys and buttons the macro player pressed and has not released.
    HeldInput macroInput{&ports.input};
    // The macro playing on its own thread and the windows warned about input.
    HostActionState hostActions;

    // The saver thread's queue: sealed saves wait here for the disk.
    SaveQueue saves;
    // Files whose failed save or read has been told, until they work again.
    FileEpisodes fileEpisodes;
};

}  // namespace kdx
