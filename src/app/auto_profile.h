// Deciding when the profile follows the application in front. The window
// layer reports what it observes (foreground changes, the main window shown
// or hidden, the user's own choice of profile) with the time, asks when to
// look again, and carries out what Decide returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/app_rules.h"

namespace kdx {

struct Program;

// A change of the application in front acts only once it has stood this long:
// alt-tab flicks do nothing.
constexpr uint64_t APP_SETTLE_MS = 250;

struct AutoSwitch {
    int profile = 0;        // 1..5
    std::wstring program;   // file name of the application in front
};

class AutoProfileDecider {
public:
    void SetSettings(const AppProfileSettings& settings) { settings_ = settings; }
    const AppProfileSettings& Settings() const { return settings_; }

    // A window came to the front. `executablePath` is empty when it could not
    // be read (counts as no match); `own` marks the program's own windows,
    // which never trigger anything.
    void OnForeground(uint64_t now, const std::wstring& executablePath, bool own);
    // The main window was shown (the user may be editing) or hidden to the
    // tray / minimised. Switching waits while it is shown.
    void OnMainWindowShown(uint64_t now, bool shown);
    // The user picked a profile or pressed the next-profile button: that
    // choice stands until the application in front changes.
    void OnUserChoice();
    // Rules or Enabled changed: look again at the application in front.
    void Reconsider(uint64_t now);

    // When Decide should run next; none while there is nothing to decide.
    std::optional<uint64_t> NextDue() const;
    // At or after NextDue: the switch to carry out, if any. A switch happens
    // only when the target differs from `currentProfile`.
    std::optional<AutoSwitch> Decide(uint64_t now, int currentProfile);

private:
    AppProfileSettings settings_;
    std::wstring frontPath_;     // the last application in front that is not ours
    bool frontKnown_ = false;
    std::wstring settledPath_;   // the application the last decision was about
    bool settledKnown_ = false;
    bool userChoiceStands_ = false;
    bool mainShown_ = false;
    bool pending_ = false;
    uint64_t due_ = 0;
};

// What choosing profile n and applying it does: load (read before the lock
// is taken), push (with the saves a push makes), under the same locking as
// every push. A profile that cannot be read changes nothing: false.
bool SwitchToProfile(Program& program, int profile);

}  // namespace kdx
