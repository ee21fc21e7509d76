// When the mouse must be told its configuration again, decided without the
// system: the mouse arriving, the computer waking and the user's session
// coming back each mean that the mouse may have lost what it was told. The
// program then waits for things to settle, sends again, and tries a few
// times more when the mouse does not take it. Notifications that come
// together (the several interfaces of one arrival; a resume followed by the
// arrival it causes) give one re-apply.
#pragma once

#include <cstdint>
#include <optional>

#include "device/host_actions.h"

namespace kdx {

// What the system told the program, in its own terms.
enum class SystemEvent : uint8_t {
    None,             // nothing the program follows
    MouseArrived,     // an interface of a KORVIX3 arrived
    MouseRemoved,     // an interface of the mouse in use went away
    Suspending,       // the computer goes to sleep
    Resumed,          // the computer woke up
    SessionLocked,    // the user's session was locked
    SessionLeft,      // another user's session took the console, or a remote one ended
    SessionUnlocked,  // the session was unlocked
    SessionReturned,  // the session has the console (or a remote connection) again
    // The mouse is there but its link failed: a report it refused, or reads
    // that keep failing (its handles may be stale: it started anew unheard).
    LinkBroken,
    MouseQueryRemove,        // the system asks to remove the mouse (disable, driver update)
    MouseQueryRemoveFailed,  // ...and it stays after all
};

// Power broadcasts (WM_POWERBROADCAST's event). Only the resumes re-apply:
// a push before sleeping would be lost in it, and a change of power source
// or power setting does not touch the mouse (those come often on a laptop).
constexpr uint32_t POWER_QUERY_SUSPEND = 0x0000;
constexpr uint32_t POWER_SUSPEND = 0x0004;
constexpr uint32_t POWER_RESUME_CRITICAL = 0x0006;
constexpr uint32_t POWER_RESUME_SUSPEND = 0x0007;
constexpr uint32_t POWER_STATUS_CHANGE = 0x000A;
constexpr uint32_t POWER_RESUME_AUTOMATIC = 0x0012;
constexpr uint32_t POWER_SETTING_CHANGE = 0x8013;
SystemEvent PowerBroadcastEvent(uint32_t event);

// Session changes (WM_WTSSESSION_CHANGE's reason).
constexpr uint32_t SESSION_CONSOLE_CONNECT = 1;
constexpr uint32_t SESSION_CONSOLE_DISCONNECT = 2;
constexpr uint32_t SESSION_REMOTE_CONNECT = 3;
constexpr uint32_t SESSION_REMOTE_DISCONNECT = 4;
constexpr uint32_t SESSION_LOGON = 5;
constexpr uint32_t SESSION_LOGOFF = 6;
constexpr uint32_t SESSION_LOCK = 7;
constexpr uint32_t SESSION_UNLOCK = 8;
SystemEvent SessionChangeEvent(uint32_t reason);

// What an event asks for.
struct EventResponse {
    bool reapply = false;    // tell the mouse its configuration again, after the settle delay
    bool dropMouse = false;  // the mouse is gone: close its handles, cancel a pending re-apply
    std::optional<InterruptReason> interrupt;  // let go of what shortcuts and macros hold
    bool reopen = false;     // close the link and open it again at once
    bool operator==(const EventResponse& o) const {
        return reapply == o.reapply && dropMouse == o.dropMouse && reopen == o.reopen && interrupt == o.interrupt;
    }
};
EventResponse RespondTo(SystemEvent event);

// After the last of a burst of notifications the mouse is given this long to
// settle (its interfaces appear one by one, USB wakes up) before it is sent
// anything; a burst never delays the first try by more than the limit.
constexpr uint32_t REAPPLY_SETTLE_MS = 500;
constexpr uint32_t REAPPLY_SETTLE_LIMIT_MS = 1500;
// A try that did not reach the mouse is repeated after this pause, up to
// REAPPLY_TRIES tries in all: the last one 2 s after the event.
constexpr uint32_t REAPPLY_RETRY_MS = 750;
constexpr int REAPPLY_TRIES = 3;

// The timing of one re-apply at a time, on the caller's clock (milliseconds).
class ReapplySchedule {
public:
    // An arrival, resume or return of the session at `now`. Joins a re-apply
    // that has not been tried yet; after a failed try it starts afresh.
    void Request(uint64_t now);
    // The mouse went away: nothing is sent until it is back.
    void Cancel();
    // When the next try is due; none while nothing is pending.
    std::optional<uint64_t> NextDue() const;
    bool Due(uint64_t now) const { return pending_ && now >= due_; }
    // A try was made at `now`; `reached`: the mouse took every report.
    void Attempted(uint64_t now, bool reached);

    bool Pending() const { return pending_; }
    int Tries() const { return tries_; }

private:
    bool pending_ = false;
    uint64_t first_ = 0;  // the first request of the burst
    uint64_t due_ = 0;
    int tries_ = 0;
};

}  // namespace kdx
