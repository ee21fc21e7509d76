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

    // Also when the mouse is not there yet: its arrival must be heard.
    bus.RegisterNotifications();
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
    if (IsValidHandle(device.readHandle.load())) {
        // Taken and released so that a listener about to sleep either sees
        // the handle or is already waiting when it is told.
        { std::lock_guard<std::mutex> wake(device.listenerMutex); }
        device.readHandleOpened.notify_all();
    }
    return device.devicePresent;
}

bool MatchesDevicePath(Program& program, uint32_t deviceType, const std::wstring& name) {
    return deviceType == DEVICE_TYPE_INTERFACE && !program.device.devicePath.empty() &&
           SameTextIgnoringCase(name, program.device.devicePath);
}

namespace {

// The id after "vid_" / "vid&" (or "pid..."): its hexadecimal digits, of which
// the last four are the id (Bluetooth puts the id's source before them).
bool IdAfter(const std::wstring& lower, const wchar_t* key, uint16_t expected) {
    for (size_t at = lower.find(key); at != std::wstring::npos; at = lower.find(key, at + 1)) {
        const size_t start = at + 3;
        if (start >= lower.size() || (lower[start] != L'_' && lower[start] != L'&')) continue;
        uint32_t value = 0;
        size_t digits = 0;
        for (size_t i = start + 1; i < lower.size() && digits < 8; ++i, ++digits) {
            const wchar_t c = lower[i];
            uint32_t d;
            if (c >= L'0' && c <= L'9') d = static_cast<uint32_t>(c - L'0');
            else if (c >= L'a' && c <= L'f') d = static_cast<uint32_t>(c - L'a' + 10);
            else break;
            value = value << 4 | d;
        }
        if (digits >= 4 && (value & 0xFFFF) == expected) return true;
    }
    return false;
}

}  // namespace

bool NamesOurMouse(const std::wstring& interfaceName) {
    std::wstring lower(interfaceName);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return IdAfter(lower, L"vid", MOUSE_VENDOR_ID) && IdAfter(lower, L"pid", MOUSE_PRODUCT_ID);
}

SystemEvent DeviceChangeEvent(Program& program, uint32_t event, uint32_t deviceType, const std::wstring& name) {
    if (deviceType != DEVICE_TYPE_INTERFACE) return SystemEvent::None;
    const bool ours = NamesOurMouse(name) || MatchesDevicePath(program, deviceType, name);
    if (!ours) return SystemEvent::None;
    if (event == DEVICE_ARRIVAL) return SystemEvent::MouseArrived;
    // The first of its interfaces to go takes the mouse; the others find it gone.
    if (event == DEVICE_REMOVE_COMPLETE && program.device.devicePresent != 0) return SystemEvent::MouseRemoved;
    return SystemEvent::None;
}

void CloseDevice(Program& program) {
    DeviceLink& device = program.device;
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    device.devicePresent = 0;
    // Every sender uses the write handle under the lock: it can go at once.
    const HidHandle write = device.writeHandle.exchange(HID_HANDLE_NONE);
    if (IsValidHandle(write) && program.ports.hid) program.ports.hid->Close(write);
    const HidHandle read = device.readHandle.exchange(HID_HANDLE_NONE);
    if (IsValidHandle(read)) device.retiredReadHandles.push_back(read);
}

}  // namespace kdx
