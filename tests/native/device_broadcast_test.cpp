// WM_DEVICECHANGE's lParam as the program reads it: only events that carry a
// record are read, and no record is read past the size it states.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device/device_broadcast.h"
#include "device/discovery.h"

namespace kdx {
namespace {

// A record laid out as the system lays it out, with a stated size.
std::vector<uint8_t> Record(uint32_t type, uint32_t statedSize, size_t bytes) {
    std::vector<uint8_t> r(bytes, 0);
    std::memcpy(r.data(), &statedSize, 4);
    std::memcpy(r.data() + 4, &type, 4);
    return r;
}

std::vector<uint8_t> InterfaceRecord(const std::u16string& name, uint32_t statedSize = 0) {
    const size_t bytes = BROADCAST_INTERFACE_NAME_OFFSET + 2 * (name.size() + 1);
    std::vector<uint8_t> r = Record(DEVICE_TYPE_INTERFACE, statedSize ? statedSize : static_cast<uint32_t>(bytes), bytes);
    std::memcpy(r.data() + BROADCAST_INTERFACE_NAME_OFFSET, name.data(), 2 * name.size());
    return r;
}

TEST(DeviceBroadcastTest, OnlyEventsThatCarryARecordAreRead) {
    // What another program may send: DBT_DEVNODES_CHANGED (0x0007), or
    // DBT_CONFIGCHANGED (0x0018), with anything at all for lParam.
    const auto* garbage = reinterpret_cast<const void*>(uintptr_t{0x1});
    for (uint32_t event : {0x0007u, 0x0018u, 0x0017u, 0x0000u}) {
        SCOPED_TRACE(event);
        EXPECT_FALSE(ReadDeviceBroadcast(event, garbage));
        EXPECT_FALSE(DeviceEventCarriesRecord(event));
    }
    EXPECT_FALSE(ReadDeviceBroadcast(DEVICE_ARRIVAL, nullptr));
}

TEST(DeviceBroadcastTest, RecordsAreReadWithinTheirStatedSize) {
    const std::u16string name = u"\\\\?\\hid#vid_18f8&pid_0f99&mi_01&col03#7&5e7f8a9b&0&0002";
    const std::vector<uint8_t> whole = InterfaceRecord(name);
    const std::optional<DeviceBroadcast> read = ReadDeviceBroadcast(DEVICE_REMOVE_COMPLETE, whole.data());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->deviceType, DEVICE_TYPE_INTERFACE);
    EXPECT_EQ(read->name, std::wstring(name.begin(), name.end()));

    // A size that cuts the name short: the name ends there, unterminated.
    const std::vector<uint8_t> cut = InterfaceRecord(name, BROADCAST_INTERFACE_NAME_OFFSET + 2 * 4);
    EXPECT_EQ(ReadDeviceBroadcast(DEVICE_ARRIVAL, cut.data())->name, L"\\\\?\\");

    struct Case {
        const char* name;
        uint32_t type;
        uint32_t size;
    };
    const Case shortOnes[] = {
        {"shorter than a header", DEVICE_TYPE_INTERFACE, BROADCAST_HEADER_SIZE - 1},
        {"an interface without its class", DEVICE_TYPE_INTERFACE, BROADCAST_INTERFACE_NAME_OFFSET - 1},
        {"a handle without its registration", DEVICE_TYPE_HANDLE, static_cast<uint32_t>(BROADCAST_HANDLE_FIXED_SIZE - 1)},
        {"a size of zero", 2, 0},
    };
    for (const Case& c : shortOnes) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> r = Record(c.type, c.size, 64);
        EXPECT_FALSE(ReadDeviceBroadcast(DEVICE_ARRIVAL, r.data()));
    }

    // A volume's record: its type, nothing else looked at.
    const std::vector<uint8_t> volume = Record(2, 18, 18);
    EXPECT_EQ(ReadDeviceBroadcast(DEVICE_ARRIVAL, volume.data())->deviceType, 2u);

    std::vector<uint8_t> handle = Record(DEVICE_TYPE_HANDLE, 64, 64);
    const uintptr_t file = 0x1234, registration = 0x5678;
    std::memcpy(handle.data() + BROADCAST_HANDLE_OFFSET, &file, sizeof file);
    std::memcpy(handle.data() + BROADCAST_NOTIFICATION_OFFSET, &registration, sizeof registration);
    const std::optional<DeviceBroadcast> h = ReadDeviceBroadcast(DEVICE_QUERY_REMOVE, handle.data());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->handle, file);
    EXPECT_EQ(h->notification, registration);
}

}  // namespace
}  // namespace kdx
