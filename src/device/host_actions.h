// Stopping what the host does for the mouse's buttons. A shortcut or a macro
// may be half way through when the mouse goes, the session is locked or the
// program ends: every key and mouse button it pressed and had not released
// is let go, so that nothing stays down for the next application.
#pragma once

namespace kdx {

struct Program;

enum class InterruptReason {
    Unplugged,       // the mouse was removed
    SessionLocked,   // the user's session was locked or switched away from
    ProfileChanged,  // another profile took over the buttons
    Exiting,         // the program ends; nothing may be pressed after this
};

// Stops the host-side actions under way and releases what they hold. Safe
// from any thread; never waits for the disk or the user.
void InterruptHostActions(Program& program, InterruptReason reason);

}  // namespace kdx
