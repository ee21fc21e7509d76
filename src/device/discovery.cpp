#include "device/discovery.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <vector>

#include "base/program.h"
#include "device/hid_port.h"

namespace kdx {

namespace {

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    }
    return true;
}

// A vendor collection of some KORVIX3, as the enumeration found it.
struct Collection {
    std::wstring path;
    HidCaps caps;
    std::wstring instance;
    bool isRead;
    int index;  // in the enumeration
};

bool IsVendorCollection(const HidCaps& caps, uint16_t page) {
    return caps.usagePage == page && caps.usage == VENDOR_USAGE;
}

std::vector<Collection> ListVendorCollections(HidBus& bus, bool& sawMouse) {
    std::vector<Collection> found;
    sawMouse = false;
    bus.BeginEnumeration();
    for (int index = 0;; ++index) {
        std::wstring path;
        const HidIndex at = bus.InterfacePath(index, path);
        if (at == HidIndex::End) break;
        if (at == HidIndex::Unreadable) continue;
        const HidHandle probe = bus.Open(path, HidAccess::Probe);
        if (!IsValidHandle(probe)) continue;
        uint16_t vendorId = 0, productId = 0;
        HidCaps caps;
        if (bus.GetAttributes(probe, vendorId, productId) && vendorId == MOUSE_VENDOR_ID &&
            productId == MOUSE_PRODUCT_ID) {
            sawMouse = true;
            if (bus.GetCaps(probe, caps)) {
                const bool read = IsVendorCollection(caps, READ_USAGE_PAGE);
                if (read || IsVendorCollection(caps, WRITE_USAGE_PAGE))
                    found.push_back({path, caps, DeviceInstanceOf(path), read, index});
            }
        }
        bus.Close(probe);
    }
    bus.EndEnumeration();
    return found;
}

struct Pair {
    const Collection* read = nullptr;
    const Collection* write = nullptr;
};

// The pairs worth trying, best first: the mouse used before, then each
// other mouse in the order it was listed. When no two collections share an
// instance (a device whose vendor collections sit on interfaces of their
// own) a lone input and a lone feature collection still make a mouse.
std::vector<Pair> CandidatePairs(const std::vector<Collection>& found, const std::wstring& preferred) {
    std::vector<Pair> pairs;
    auto pairOf = [&found](const std::wstring& instance) {
        Pair p;
        for (const Collection& c : found) {
            if (c.instance != instance) continue;
            if (c.isRead && !p.read) p.read = &c;
            if (!c.isRead && !p.write) p.write = &c;
        }
        return p;
    };
    std::vector<std::wstring> instances;
    if (!preferred.empty()) instances.push_back(preferred);
    for (const Collection& c : found)
        if (std::find(instances.begin(), instances.end(), c.instance) == instances.end())
            instances.push_back(c.instance);
    for (const std::wstring& instance : instances) {
        const Pair p = pairOf(instance);
        if (p.read && p.write) pairs.push_back(p);
    }
    if (pairs.empty()) {
        Pair lone;
        int reads = 0, writes = 0;
        for (const Collection& c : found) {
            if (c.isRead && reads++ == 0) lone.read = &c;
            if (!c.isRead && writes++ == 0) lone.write = &c;
        }
        if (reads == 1 && writes == 1) pairs.push_back(lone);
    }
    return pairs;
}

bool LinkWhole(const DeviceLink& device) {
    return device.devicePresent != 0 && IsValidHandle(device.readHandle.load()) &&
           IsValidHandle(device.writeHandle.load());
}

}  // namespace

uint8_t DiscoverDevice(Program& program) {
    HidBus& bus = *program.ports.hid;
    DeviceLink& device = program.device;

    // Also when the mouse is not there yet: its arrival must be heard.
    bus.RegisterNotifications();
    if (LinkWhole(device)) return 1;
    // What is left of an earlier link goes first.
    if (device.devicePresent != 0 || device.readHandle.load() != HID_HANDLE_NONE ||
        device.writeHandle.load() != HID_HANDLE_NONE)
        CloseDevice(program);

    bool sawMouse = false;
    const std::vector<Collection> found = ListVendorCollections(bus, sawMouse);
    for (const Pair& p : CandidatePairs(found, device.deviceInstance)) {
        const HidHandle read = bus.Open(p.read->path, HidAccess::Read);
        if (!IsValidHandle(read)) continue;
        HidHandle write = bus.Open(p.write->path, HidAccess::Write);
        if (!IsValidHandle(write)) write = bus.Open(p.write->path, HidAccess::FeatureOnly);
        if (!IsValidHandle(write)) {
            bus.Close(read);
            continue;
        }
        {
            // The listener and the push read these under the lock.
            std::lock_guard<std::recursive_mutex> guard(program.lock);
            device.readCaps = p.read->caps;
            device.writeCaps = p.write->caps;
            device.readHandle = read;
            device.writeHandle = write;
            device.devicePath = p.read->index > p.write->index ? p.read->path : p.write->path;
            device.deviceInstance = p.read->instance;
            device.mouseSeen = 1;
            device.devicePresent = 1;
        }
        // Taken and released so that a listener about to sleep either sees
        // the handle or is already waiting when it is told.
        { std::lock_guard<std::mutex> wake(device.listenerMutex); }
        device.readHandleOpened.notify_all();
        return 1;
    }
    device.mouseSeen = sawMouse ? 1 : 0;
    device.devicePresent = 0;
    return 0;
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

// The '&'-separated fields of `part` but those `drop` says to leave out.
template <class Drop>
std::wstring WithoutFields(const std::wstring& part, Drop drop) {
    std::wstring kept;
    size_t start = 0;
    for (int field = 0;; ++field) {
        const size_t end = part.find(L'&', start);
        const std::wstring text = part.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!drop(field, text, end == std::wstring::npos)) {
            if (!kept.empty()) kept += L'&';
            kept += text;
        }
        if (end == std::wstring::npos) return kept;
        start = end + 1;
    }
}

bool OfMouseInUse(Program& program, const std::wstring& name) {
    const DeviceLink& device = program.device;
    if (device.devicePresent == 0) return false;
    return MatchesDevicePath(program, DEVICE_TYPE_INTERFACE, name) ||
           (!device.deviceInstance.empty() && DeviceInstanceOf(name) == device.deviceInstance);
}

}  // namespace

bool NamesOurMouse(const std::wstring& interfaceName) {
    const std::wstring lower = Lower(interfaceName);
    return IdAfter(lower, L"vid", MOUSE_VENDOR_ID) && IdAfter(lower, L"pid", MOUSE_PRODUCT_ID);
}

std::wstring DeviceInstanceOf(const std::wstring& interfacePath) {
    const std::wstring lower = Lower(interfacePath);
    std::vector<std::wstring> parts;
    for (size_t start = 0;;) {
        const size_t end = lower.find(L'#', start);
        parts.push_back(lower.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    // \\?\hid # hardware id # instance # class
    if (parts.size() >= 3) {
        const std::wstring hardware =
            WithoutFields(parts[1], [](int, const std::wstring& f, bool) { return f.compare(0, 3, L"col") == 0; });
        const std::wstring instance = WithoutFields(parts[2], [](int field, const std::wstring&, bool last) {
            return last && field > 0;
        });
        return hardware + L"#" + instance;
    }
    return parts.size() == 2 ? parts[0] : lower;
}

SystemEvent DeviceChangeEvent(Program& program, uint32_t event, uint32_t deviceType, const std::wstring& name) {
    if (deviceType != DEVICE_TYPE_INTERFACE) return SystemEvent::None;
    if (!NamesOurMouse(name) && !MatchesDevicePath(program, deviceType, name)) return SystemEvent::None;
    const bool inUse = program.device.devicePresent != 0;
    const bool ofMouseInUse = OfMouseInUse(program, name);
    // An interface of the mouse in use arriving again means it started anew
    // (its removal went unheard); another KORVIX3 is left alone.
    if (event == DEVICE_ARRIVAL) return !inUse || ofMouseInUse ? SystemEvent::MouseArrived : SystemEvent::None;
    // The first of its interfaces to go takes the mouse; the others find it gone.
    if (event == DEVICE_REMOVE_COMPLETE && ofMouseInUse) return SystemEvent::MouseRemoved;
    return SystemEvent::None;
}

SystemEvent HandleChangeEvent(Program& program, uint32_t event, bool ourHandle) {
    if (!ourHandle) return SystemEvent::None;
    const bool present = program.device.devicePresent != 0;
    switch (event) {
    case DEVICE_QUERY_REMOVE: return present ? SystemEvent::MouseQueryRemove : SystemEvent::None;
    // The handles were closed for the query; the mouse is still there.
    case DEVICE_QUERY_REMOVE_FAILED: return present ? SystemEvent::None : SystemEvent::MouseQueryRemoveFailed;
    case DEVICE_REMOVE_PENDING:
    case DEVICE_REMOVE_COMPLETE: return present ? SystemEvent::MouseRemoved : SystemEvent::None;
    default: return SystemEvent::None;
    }
}

void CloseDevice(Program& program) {
    DeviceLink& device = program.device;
    HidBus* bus = program.ports.hid;
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    device.devicePresent = 0;
    // Every sender uses the write handle under the lock: it can go at once.
    const HidHandle write = device.writeHandle.exchange(HID_HANDLE_NONE);
    if (IsValidHandle(write) && bus) bus->Close(write);
    const HidHandle read = device.readHandle.exchange(HID_HANDLE_NONE);
    if (!IsValidHandle(read) || !bus) return;
    if (device.readInProgress != read) {
        bus->Close(read);
        return;
    }
    // The listener is in a read of it (or about to start one): that read
    // ends now, and the listener closes the handle once it has.
    device.retiredReadHandles.push_back(read);
    device.retiredCount = device.retiredReadHandles.size();
    bus->CancelRead(read);
}

void CloseDeviceAndWait(Program& program, uint32_t waitMs) {
    CloseDevice(program);
    DeviceLink& device = program.device;
    std::unique_lock<std::mutex> wait(device.listenerMutex);
    device.readHandlesClosed.wait_for(wait, std::chrono::milliseconds(waitMs),
                                      [&device] { return device.retiredCount.load() == 0; });
}

void CloseRetiredReadHandles(Program& program) {
    DeviceLink& device = program.device;
    // Set under the lock the listener took to end its read: a handle
    // retired while it read is counted here.
    if (device.retiredCount.load() == 0) return;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        if (device.retiredReadHandles.empty()) return;
        std::vector<HidHandle> kept;
        for (HidHandle h : device.retiredReadHandles) {
            if (h == device.readInProgress) kept.push_back(h);
            else if (program.ports.hid) program.ports.hid->Close(h);
        }
        device.retiredReadHandles.swap(kept);
        device.retiredCount = device.retiredReadHandles.size();
    }
    { std::lock_guard<std::mutex> told(device.listenerMutex); }
    device.readHandlesClosed.notify_all();
}

}  // namespace kdx
