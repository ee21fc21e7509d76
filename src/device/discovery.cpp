#include "device/discovery.h"

#include <cwctype>

#include "base/program.h"
#include "device/hid_port.h"

namespace kdx {

namespace {

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    }
    return true;
}

}  // namespace

uint8_t DiscoverDevice(Program& program) {
    HidBus& bus = *program.ports.hid;
    DeviceLink& device = program.device;
    auto bothAttempted = [&device] {
        return device.readHandle.load() != HID_HANDLE_NONE && device.writeHandle.load() != HID_HANDLE_NONE;
    };

    bus.BeginEnumeration();
    for (int index = 0; index < HID_ENUMERATION_LIMIT; ++index) {
        std::wstring path;
        if (!bus.InterfacePath(index, path)) continue;

        const HidHandle probe = bus.Open(path, HidAccess::Probe);
        uint16_t vendorId = 0, productId = 0;
        const bool haveAttributes = IsValidHandle(probe) && bus.GetAttributes(probe, vendorId, productId);
        device.devicePresent = 0;
        const bool isMouse = haveAttributes && vendorId == MOUSE_VENDOR_ID && productId == MOUSE_PRODUCT_ID;
        if (isMouse) {
            device.devicePresent = 1;
            device.devicePath = path;
            bus.RegisterNotifications();
            HidCaps caps;
            if (bus.GetCaps(probe, caps)) {
                // The listener and the push read these under the lock; a
                // rediscovery can run while they do.
                std::lock_guard<std::recursive_mutex> guard(program.lock);
                if (caps.usagePage == READ_USAGE_PAGE && caps.usage == VENDOR_USAGE) {
                    device.readCaps = caps;
                    device.readHandle = bus.Open(path, HidAccess::Read);
                }
                if (caps.usagePage == WRITE_USAGE_PAGE && caps.usage == VENDOR_USAGE) {
                    device.writeCaps = caps;
                    device.writeHandle = bus.Open(path, HidAccess::Write);
                }
            }
        }
        if (IsValidHandle(probe)) bus.Close(probe);
        // Checked after a match only, so that a search repeated on arrival
        // stops at the first interface of the mouse rather than at whatever
        // device happens to be enumerated first.
        if (isMouse && bothAttempted()) break;
    }
    bus.EndEnumeration();
    if (!bothAttempted()) device.devicePresent = 0;
    return device.devicePresent;
}

bool MatchesDevicePath(Program& program, uint32_t deviceType, const std::wstring& name) {
    return deviceType == DEVICE_TYPE_INTERFACE && !program.device.devicePath.empty() &&
           SameTextIgnoringCase(name, program.device.devicePath);
}

DeviceChangeOutcome OnDeviceChange(Program& program, uint32_t event, uint32_t deviceType,
                                   const std::wstring& name) {
    if (event == DEVICE_ARRIVAL) {
        if (MatchesDevicePath(program, deviceType, name) && program.device.devicePresent == 0) {
            program.device.devicePresent = DiscoverDevice(program);
            return DeviceChangeOutcome::Rediscovered;
        }
    } else if (event == DEVICE_REMOVE_COMPLETE) {
        if (MatchesDevicePath(program, deviceType, name)) {
            program.device.devicePresent = 0;
            return DeviceChangeOutcome::Removed;
        }
    }
    return DeviceChangeOutcome::None;
}

}  // namespace kdx
