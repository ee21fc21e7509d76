#include "device/reapply.h"

#include <algorithm>

namespace kdx {

SystemEvent PowerBroadcastEvent(uint32_t event) {
    switch (event) {
        case POWER_SUSPEND: return SystemEvent::Suspending;
        // Waking by itself, by the user and after a critical suspend: each
        // resume may come as two broadcasts, which the schedule joins.
        case POWER_RESUME_AUTOMATIC:
        case POWER_RESUME_SUSPEND:
        case POWER_RESUME_CRITICAL: return SystemEvent::Resumed;
        default: return SystemEvent::None;
    }
}

SystemEvent SessionChangeEvent(uint32_t reason) {
    switch (reason) {
        case SESSION_LOCK: return SystemEvent::SessionLocked;
        case SESSION_UNLOCK: return SystemEvent::SessionUnlocked;
        case SESSION_CONSOLE_DISCONNECT:
        case SESSION_REMOTE_DISCONNECT: return SystemEvent::SessionLeft;
        case SESSION_CONSOLE_CONNECT:
        case SESSION_REMOTE_CONNECT: return SystemEvent::SessionReturned;
        default: return SystemEvent::None;
    }
}

EventResponse RespondTo(SystemEvent event) {
    EventResponse r;
    switch (event) {
        case SystemEvent::MouseArrived:
        case SystemEvent::Resumed:
        case SystemEvent::SessionUnlocked:
        case SystemEvent::SessionReturned: r.reapply = true; break;
        case SystemEvent::MouseRemoved:
        // Its handles close before the answer, or the system asks for a restart.
        case SystemEvent::MouseQueryRemove:
            r.dropMouse = true;
            r.interrupt = InterruptReason::Unplugged;
            break;
        // A new link at once, and the configuration again once it settled.
        case SystemEvent::LinkBroken:
            r.reopen = true;
            r.reapply = true;
            break;
        // The mouse kept what it was told: only its handles come back.
        case SystemEvent::MouseQueryRemoveFailed: r.reopen = true; break;
        // Keys held across a lock or a sleep would stay down for whatever
        // has the keyboard afterwards.
        case SystemEvent::SessionLocked:
        case SystemEvent::SessionLeft:
        case SystemEvent::Suspending: r.interrupt = InterruptReason::SessionLocked; break;
        case SystemEvent::None: break;
    }
    return r;
}

void ReapplySchedule::Request(uint64_t now) {
    if (pending_ && tries_ == 0) {
        // Still settling: wait for the last notification to settle too, but
        // not for ever when they keep coming.
        due_ = std::min(std::max(due_, now + REAPPLY_SETTLE_MS), first_ + REAPPLY_SETTLE_LIMIT_MS);
        return;
    }
    pending_ = true;
    tries_ = 0;
    first_ = now;
    due_ = now + REAPPLY_SETTLE_MS;
}

void ReapplySchedule::Cancel() {
    pending_ = false;
    tries_ = 0;
}

std::optional<uint64_t> ReapplySchedule::NextDue() const {
    if (!pending_) return std::nullopt;
    return due_;
}

void ReapplySchedule::Attempted(uint64_t now, bool reached) {
    if (!pending_) return;
    ++tries_;
    if (reached || tries_ >= REAPPLY_TRIES) {
        pending_ = false;
        tries_ = 0;
        return;
    }
    due_ = now + REAPPLY_RETRY_MS;
}

}  // namespace kdx
