#include "device/presence.h"

#include "base/program.h"
#include "device/discovery.h"
#include "device/host_actions.h"
#include "device/push.h"

namespace kdx {

void MousePresence::OnEvent(SystemEvent event, uint64_t now) {
    const EventResponse response = RespondTo(event);
    if (response.interrupt) InterruptHostActions(program_, *response.interrupt);
    if (response.dropMouse) {
        // Closed before this returns: a query to remove the mouse must find
        // no handle of ours open.
        CloseDeviceAndWait(program_);
        schedule_.Cancel();
    }
    if (response.reopen) Reopen();
    // The status line says so.
    if ((response.dropMouse || response.reopen) && program_.ports.ui) program_.ports.ui->RequestRepaint();
    if (response.reapply) schedule_.Request(now);
}

std::optional<bool> MousePresence::OnDue(uint64_t now) {
    if (!schedule_.Due(now)) return std::nullopt;
    const bool reached = TryReapply();
    schedule_.Attempted(now, reached);
    return reached;
}

void MousePresence::Reopen() {
    CloseDeviceAndWait(program_);
    DiscoverDevice(program_);
}

bool MousePresence::TryReapply() {
    DeviceLink& device = program_.device;
    if (device.devicePresent == 0) {
        DiscoverDevice(program_);
        if (program_.ports.ui) program_.ports.ui->RequestRepaint();
        if (device.devicePresent == 0) return false;
    }
    if (ResendLastPush(program_)) return true;
    // Refused: the handles may be those of a mouse that started anew while
    // its removal went unheard. The next try goes through a new link, and the
    // buttons have one meanwhile.
    Reopen();
    if (program_.ports.ui) program_.ports.ui->RequestRepaint();
    return false;
}

}  // namespace kdx
