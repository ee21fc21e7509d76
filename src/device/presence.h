// Carrying out what the system's notifications ask for: the mouse coming and
// going, sleep and the user's session. The decisions are the schedule's and
// RespondTo's (device/reapply.h); this opens, closes and sends.
#pragma once

#include <cstdint>
#include <optional>

#include "device/reapply.h"

namespace kdx {

struct Program;

// Runs on the main window's thread, which calls OnDue when NextDue comes.
class MousePresence {
public:
    explicit MousePresence(Program& program) : program_(program) {}

    // One notification at `now` (milliseconds of the program's clock).
    void OnEvent(SystemEvent event, uint64_t now);
    // Makes the try that is due at `now`, if any: whether the mouse took all
    // of it; nothing when no try was due.
    std::optional<bool> OnDue(uint64_t now);
    // When OnDue must be called next; none while nothing is pending.
    std::optional<uint64_t> NextDue() const { return schedule_.NextDue(); }
    const ReapplySchedule& Schedule() const { return schedule_; }

private:
    // Opens the mouse when it is not open, then sends what it was last told.
    // True when the mouse took all of it; when it refused some, the link is
    // opened anew for the next try.
    bool TryReapply();
    // Closes the link (and waits for the listener to let go of its read
    // handle), then discovers the mouse again.
    void Reopen();

    Program& program_;
    ReapplySchedule schedule_;
};

}  // namespace kdx
