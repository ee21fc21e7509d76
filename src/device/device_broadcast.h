// The record a WM_DEVICECHANGE message points to, read without the system's
// headers so that what is trusted in it is decided (and tested) here: only
// events with bit 0x8000 carry one (DBT_DEVNODES_CHANGED, 0x0007, carries
// none, and another program can send any lParam with it), and no field is
// read past the size the record states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kdx {

// DEV_BROADCAST_HDR: size, device type, reserved (three 32-bit words).
constexpr size_t BROADCAST_HEADER_SIZE = 12;
// DEV_BROADCAST_DEVICEINTERFACE_W: the header, the class GUID, the name.
constexpr size_t BROADCAST_INTERFACE_NAME_OFFSET = BROADCAST_HEADER_SIZE + 16;
// DEV_BROADCAST_HANDLE: the header, then the handle and the registration's
// handle, each pointer-sized and aligned.
constexpr size_t BROADCAST_HANDLE_OFFSET = (BROADCAST_HEADER_SIZE + alignof(void*) - 1) / alignof(void*) * alignof(void*);
constexpr size_t BROADCAST_NOTIFICATION_OFFSET = BROADCAST_HANDLE_OFFSET + sizeof(void*);
constexpr size_t BROADCAST_HANDLE_FIXED_SIZE = BROADCAST_NOTIFICATION_OFFSET + sizeof(void*);

struct DeviceBroadcast {
    uint32_t deviceType = 0;
    std::wstring name;           // a device interface's (type 5)
    uintptr_t handle = 0;        // a handle's (type 6): the handle registered
    uintptr_t notification = 0;  // ...and the registration it came through
};

bool DeviceEventCarriesRecord(uint32_t event);

// The record of an event, or none: the event carries none, there is none,
// or it is shorter than its header or than the fixed part of its type.
std::optional<DeviceBroadcast> ReadDeviceBroadcast(uint32_t event, const void* record);

}  // namespace kdx
