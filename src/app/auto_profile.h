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
    // be read (elevated or protected processes: no rule matches); such a
    // program is told apart from another by its `processId`, and one whose
    // process is unknown too (0) is a new application each time. `own` marks
    // the program's own windows, which never trigger anything.
    void OnForeground(uint64_t now, const std::wstring& executablePath, bool own, uint32_t processId = 0);
    // The main window was shown (the user may be editing) or hidden to the
    // tray / minimised. Switching waits while it is shown.
    void OnMainWindowShown(uint64_t now, bool shown);
    // The user picked a profile or pressed the next-profile button: that
    // choice stands until the application in front changes.
    void OnUserChoice();
    // Rules or Enabled changed: look again at the application in front.
    void Reconsider(uint64_t now);
    // A modal loop of the program's own runs (the rules dialog, a box that a
    // switch or a save raised): nothing is due until every one has ended,
    // so that no timer wakes the program meanwhile and no switch starts inside
    // another. What came to the front meanwhile is decided on afterwards.
    void BeginBusy() { ++busy_; }
    void EndBusy() {
        if (busy_ > 0) --busy_;
    }
    bool Busy() const { return busy_ > 0; }

    // When Decide should run next; none while there is nothing to decide or
    // while busy.
    std::optional<uint64_t> NextDue() const;
    // At or after NextDue: the switch to carry out, if any. A switch happens
    // only when the target differs from `currentProfile`.
    std::optional<AutoSwitch> Decide(uint64_t now, int currentProfile);

private:
    // Who an application in front is: its path, or its process when the path
    // cannot be read; `unique` when neither is known.
    struct Identity {
        std::wstring path;
        uint32_t processId = 0;
        bool unique = false;
    };
    static bool SameApplication(const Identity& a, const Identity& b);

    AppProfileSettings settings_;
    Identity front_;             // the last application in front that is not ours
    bool frontKnown_ = false;
    Identity settled_;           // the application the last decision was about
    bool settledKnown_ = false;
    int busy_ = 0;
    bool userChoiceStands_ = false;
    bool mainShown_ = false;
    bool pending_ = false;
    uint64_t due_ = 0;
};

// The decider busy for as long as it lives.
class AutoProfileBusy {
public:
    explicit AutoProfileBusy(AutoProfileDecider& decider) : decider_(decider) { decider_.BeginBusy(); }
    ~AutoProfileBusy() { decider_.EndBusy(); }
    AutoProfileBusy(const AutoProfileBusy&) = delete;
    AutoProfileBusy& operator=(const AutoProfileBusy&) = delete;

private:
    AutoProfileDecider& decider_;
};

// What choosing profile n and applying it does: load (read before the lock
// is taken), push (with the saves a push makes), under the same locking as
// every push. A profile that cannot be read changes nothing: false.
bool SwitchToProfile(Program& program, int profile);

// At or after NextDue: decides and carries out the switch, busy meanwhile so
// that a box the push raises (its modal loop runs the timer and the
// foreground hook) starts no second switch inside the first. The switch made,
// if any.
std::optional<AutoSwitch> RunDueSwitch(AutoProfileDecider& decider, Program& program, uint64_t now);

}  // namespace kdx
