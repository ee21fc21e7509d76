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
        CloseDevice(program_);
        schedule_.Cancel();
        // The status line says so.
        if (program_.ports.ui) program_.ports.ui->RequestRepaint();
    }
    if (response.reapply) schedule_.Request(now);
}

std::optional<bool> MousePresence::OnDue(uint64_t now) {
    if (!schedule_.Due(now)) return std::nullopt;
    const bool reached = TryReapply();
    schedule_.Attempted(now, reached);
    return reached;
}

bool MousePresence::TryReapply() {
    DeviceLink& device = program_.device;
    if (device.devicePresent == 0 || !IsValidHandle(device.writeHandle.load())) {
        // Whatever is left of an earlier link goes first, so that discovery
        // opens both collections anew.
        if (device.devicePresent != 0 || device.readHandle.load() != HID_HANDLE_NONE ||
            device.writeHandle.load() != HID_HANDLE_NONE)
            CloseDevice(program_);
        device.devicePresent = DiscoverDevice(program_);
        if (program_.ports.ui) program_.ports.ui->RequestRepaint();
        if (device.devicePresent == 0) return false;
    }
    return ResendLastPush(program_);
}

}  // namespace kdx
