#include "device/device_broadcast.h"

#include <cstring>

#include "device/discovery.h"

namespace kdx {

namespace {

// The longest interface name taken: a device path is far shorter.
constexpr size_t MAX_NAME_UNITS = 32767;

template <class T>
T At(const uint8_t* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

}  // namespace

bool DeviceEventCarriesRecord(uint32_t event) { return (event & 0x8000) != 0; }

std::optional<DeviceBroadcast> ReadDeviceBroadcast(uint32_t event, const void* record) {
    if (!DeviceEventCarriesRecord(event) || record == nullptr) return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(record);
    const uint32_t size = At<uint32_t>(bytes, 0);
    if (size < BROADCAST_HEADER_SIZE) return std::nullopt;
    DeviceBroadcast b;
    b.deviceType = At<uint32_t>(bytes, 4);
    if (b.deviceType == DEVICE_TYPE_INTERFACE) {
        if (size < BROADCAST_INTERFACE_NAME_OFFSET) return std::nullopt;
        // UTF-16 up to the record's end; not trusted to be terminated in it.
        const size_t capacity = (size - BROADCAST_INTERFACE_NAME_OFFSET) / 2;
        for (size_t i = 0; i < capacity && i < MAX_NAME_UNITS; ++i) {
            const uint16_t unit = At<uint16_t>(bytes, BROADCAST_INTERFACE_NAME_OFFSET + 2 * i);
            if (unit == 0) break;
            b.name.push_back(static_cast<wchar_t>(unit));
        }
    } else if (b.deviceType == DEVICE_TYPE_HANDLE) {
        if (size < BROADCAST_HANDLE_FIXED_SIZE) return std::nullopt;
        b.handle = At<uintptr_t>(bytes, BROADCAST_HANDLE_OFFSET);
        b.notification = At<uintptr_t>(bytes, BROADCAST_NOTIFICATION_OFFSET);
    }
    return b;
}

}  // namespace kdx
