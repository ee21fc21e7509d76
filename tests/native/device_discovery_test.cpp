#include <gtest/gtest.h>

#include <cwctype>
#include <cwchar>
#include <set>

#include "device_fixture.h"

namespace kdx {
namespace {

using testing::DeviceWorld;

// Sits between discovery and the simulated bus: records which indices were
// asked for, and fails the calls a test names.
class WatchedBus : public HidBus {
public:
    explicit WatchedBus(HidBus& inner) : inner_(inner) {}
    void BeginEnumeration() override { ++enumerations; inner_.BeginEnumeration(); }
    void EndEnumeration() override { inner_.EndEnumeration(); }
    bool InterfacePath(int index, std::wstring& path) override {
        askedIndices.push_back(index);
        if (failingIndices.count(index)) return false;
        return inner_.InterfacePath(index, path);
    }
    HidHandle Open(const std::wstring& path, HidAccess access) override {
        if (failReadOpen && access == HidAccess::Read) return HID_HANDLE_INVALID;
        const HidHandle h = inner_.Open(path, access);
        if (access == HidAccess::Probe && IsValidHandle(h)) ++probesOpen;
        return h;
    }
    void Close(HidHandle handle) override { --probesOpen; inner_.Close(handle); }
    bool GetAttributes(HidHandle h, uint16_t& v, uint16_t& p) override { return inner_.GetAttributes(h, v, p); }
    bool GetCaps(HidHandle h, HidCaps& caps) override { return inner_.GetCaps(h, caps); }
    bool SetFeature(HidHandle h, const uint8_t* d, size_t n) override { return inner_.SetFeature(h, d, n); }
    bool Read(HidHandle h, uint8_t* d, size_t n) override { return inner_.Read(h, d, n); }
    void RegisterNotifications() override { inner_.RegisterNotifications(); }

    std::vector<int> askedIndices;
    std::set<int> failingIndices;
    bool failReadOpen = false;
    int probesOpen = 0;
    int enumerations = 0;

private:
    HidBus& inner_;
};

struct DiscoveryWorld : DeviceWorld {
    explicit DiscoveryWorld(SimulatedMouse::Layout layout = {}) : DeviceWorld(layout), bus(mouse) {
        program.ports.hid = &bus;
    }
    WatchedBus bus;
};

int IndexOf(SimulatedMouse& mouse, const std::wstring& wanted) {
    std::wstring path;
    for (int i = 0; mouse.InterfacePath(i, path); ++i)
        if (path == wanted) return i;
    return -1;
}

TEST(DiscoveryTest, FindsTheMouseAndOpensBothVendorCollections) {
    DiscoveryWorld w;
    EXPECT_EQ(DiscoverDevice(w.program), 1);
    const DeviceLink& d = w.program.device;
    EXPECT_EQ(d.devicePresent, 1);
    EXPECT_TRUE(IsValidHandle(d.readHandle));
    EXPECT_TRUE(IsValidHandle(d.writeHandle));
    EXPECT_EQ(d.readCaps.usagePage, READ_USAGE_PAGE);
    EXPECT_EQ(d.readCaps.inputReportByteLength, SimulatedMouse::INPUT_LENGTH);
    EXPECT_EQ(d.writeCaps.usagePage, WRITE_USAGE_PAGE);
    EXPECT_EQ(d.writeCaps.featureReportByteLength, SimulatedMouse::FEATURE_LENGTH);
    EXPECT_EQ(d.devicePath, w.mouse.WriteCollectionPath()) << "the interface that completed the pair";
    EXPECT_EQ(w.bus.probesOpen, 0) << "every probe closed";
    EXPECT_GE(w.mouse.RegisterCount(), 1);
}

TEST(DiscoveryTest, WriteCollectionBeforeReadStillOpensBothAndStopsAtTheSecond) {
    DiscoveryWorld w(SimulatedMouse::Layout{3, true});
    ASSERT_EQ(DiscoverDevice(w.program), 1);
    EXPECT_TRUE(IsValidHandle(w.program.device.readHandle));
    EXPECT_TRUE(IsValidHandle(w.program.device.writeHandle));
    const int readIndex = IndexOf(w.mouse, w.mouse.ReadCollectionPath());
    EXPECT_EQ(w.bus.askedIndices.back(), readIndex);
    EXPECT_EQ(w.program.device.devicePath, w.mouse.ReadCollectionPath());
}

TEST(DiscoveryTest, StopsOnceBothOpensWereAttemptedWithoutLookingFurther) {
    DiscoveryWorld w;
    DiscoverDevice(w.program);
    const int writeIndex = IndexOf(w.mouse, w.mouse.WriteCollectionPath());
    EXPECT_EQ(w.bus.askedIndices.back(), writeIndex);
}

TEST(DiscoveryTest, TheHundredIndexLimit) {
    struct Case {
        int othersBefore;
        uint8_t present;
    };
    // The read and write collections follow the pointer collection, so with
    // 97 others they sit at 98 and 99; with 98 the write collection is at 100.
    for (const Case c : {Case{97, 1}, Case{98, 0}, Case{150, 0}}) {
        SCOPED_TRACE(c.othersBefore);
        DiscoveryWorld w(SimulatedMouse::Layout{c.othersBefore});
        EXPECT_EQ(DiscoverDevice(w.program), c.present);
        EXPECT_EQ(w.program.device.devicePresent, c.present);
        EXPECT_EQ(w.bus.askedIndices.back(), std::min(99, c.othersBefore + 2));
    }
}

TEST(DiscoveryTest, AFailingIndexDoesNotEndTheSearch) {
    DiscoveryWorld w;
    w.bus.failingIndices = {0, 1};
    EXPECT_EQ(DiscoverDevice(w.program), 1);
}

TEST(DiscoveryTest, AFailedOpenLeavesTheInvalidHandleAndTheMousePresent) {
    DiscoveryWorld w;
    w.bus.failReadOpen = true;
    EXPECT_EQ(DiscoverDevice(w.program), 1);
    EXPECT_EQ(w.program.device.readHandle, HID_HANDLE_INVALID);
    EXPECT_TRUE(IsValidHandle(w.program.device.writeHandle));
}

TEST(DiscoveryTest, NoMouseOnTheBus) {
    DiscoveryWorld w;
    w.mouse.Unplug();
    EXPECT_EQ(DiscoverDevice(w.program), 0);
    EXPECT_EQ(w.program.device.readHandle, HID_HANDLE_NONE);
    EXPECT_TRUE(w.program.device.devicePath.empty());
}

TEST(DiscoveryTest, ARepeatedSearchStopsAtTheFirstInterfaceOfTheMouse) {
    DiscoveryWorld w;
    DiscoverDevice(w.program);
    w.bus.askedIndices.clear();
    EXPECT_EQ(DiscoverDevice(w.program), 1);
    EXPECT_EQ(w.bus.askedIndices.back(), IndexOf(w.mouse, w.mouse.MousePaths()[0]));
}

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return s;
}

struct ChangeCase {
    const char* name;
    uint32_t event;
    uint32_t deviceType;
    int path;  // 0 ours, 1 ours upper-cased, 2 another device's, 3 a KORVIX3 interface never seen
    uint8_t presentBefore;
    SystemEvent expected;
};

class DeviceChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(DeviceChangeTest, Decides) {
    const ChangeCase& c = GetParam();
    DiscoveryWorld w;
    DiscoverDevice(w.program);
    w.program.device.devicePresent = c.presentBefore;
    std::wstring other;
    w.mouse.InterfacePath(0, other);
    const std::wstring& ours = w.program.device.devicePath;
    const std::wstring unseen = L"\\\\?\\HID#VID_18F8&PID_0F99&MI_02#9&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const std::wstring name = c.path == 0 ? ours : c.path == 1 ? Upper(ours) : c.path == 2 ? other : unseen;
    const int enumerationsBefore = w.bus.enumerations;
    EXPECT_EQ(DeviceChangeEvent(w.program, c.event, c.deviceType, name), c.expected);
    EXPECT_EQ(w.program.device.devicePresent, c.presentBefore) << "deciding changes nothing";
    EXPECT_EQ(w.bus.enumerations, enumerationsBefore) << "discovery waits for the settle delay";
}

constexpr uint32_t ARRIVAL = DEVICE_ARRIVAL, REMOVAL = DEVICE_REMOVE_COMPLETE, ITF = DEVICE_TYPE_INTERFACE;
using E = SystemEvent;

INSTANTIATE_TEST_SUITE_P(
    Events, DeviceChangeTest,
    ::testing::Values(ChangeCase{"removal_ours", REMOVAL, ITF, 0, 1, E::MouseRemoved},
                      ChangeCase{"removal_other_case", REMOVAL, ITF, 1, 1, E::MouseRemoved},
                      ChangeCase{"removal_of_another_interface_of_the_mouse", REMOVAL, ITF, 3, 1, E::MouseRemoved},
                      ChangeCase{"removal_while_already_gone", REMOVAL, ITF, 0, 0, E::None},
                      ChangeCase{"removal_other_device", REMOVAL, ITF, 2, 1, E::None},
                      ChangeCase{"removal_not_interface_header", REMOVAL, 2, 0, 1, E::None},
                      ChangeCase{"arrival_while_absent", ARRIVAL, ITF, 1, 0, E::MouseArrived},
                      ChangeCase{"arrival_while_present", ARRIVAL, ITF, 0, 1, E::MouseArrived},
                      ChangeCase{"arrival_of_an_interface_never_seen", ARRIVAL, ITF, 3, 0, E::MouseArrived},
                      ChangeCase{"arrival_other_device", ARRIVAL, ITF, 2, 0, E::None},
                      ChangeCase{"arrival_not_interface_header", ARRIVAL, 2, 0, 0, E::None},
                      ChangeCase{"other_event", 0x0007, ITF, 0, 1, E::None}),
    [](const ::testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.name); });

TEST(DeviceChangeTest, NothingMatchesBeforeTheMouseWasFound) {
    DeviceWorld w;
    EXPECT_FALSE(MatchesDevicePath(w.program, DEVICE_TYPE_INTERFACE, L""));
    EXPECT_FALSE(MatchesDevicePath(w.program, DEVICE_TYPE_INTERFACE, w.mouse.WriteCollectionPath()));
    // ...but its arrival is known by the ids in the name.
    EXPECT_EQ(DeviceChangeEvent(w.program, DEVICE_ARRIVAL, DEVICE_TYPE_INTERFACE, w.mouse.WriteCollectionPath()),
              SystemEvent::MouseArrived);
}

TEST(DeviceChangeTest, NamesOurMouseByVendorAndProductId) {
    struct Case {
        const wchar_t* path;
        bool ours;
    };
    const Case cases[] = {
        {L"\\\\?\\hid#vid_18f8&pid_0f99&mi_01&col02#7&5e7f8a9b&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}", true},
        {L"\\\\?\\HID#VID_18F8&PID_0F99&MI_00#8&AB&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}", true},
        // Bluetooth: the id's source comes before the id.
        {L"\\\\?\\hid#{00001124-0000-1000-8000-00805f9b34fb}_vid&000218f8_pid&0f99#9&2&0&0000#{4d1e55b2}", true},
        {L"\\\\?\\hid#{00001812-0000-1000-8000-00805f9b34fb}_dev_vid&0218f8_pid&0f99_rev&0001_d1#a&1#{4d1e}", true},
        {L"\\\\?\\hid#vid_18f8&pid_0f98&mi_01#7&1#{4d1e55b2}", false},   // another product of the maker
        {L"\\\\?\\hid#vid_046d&pid_0f99#7&1#{4d1e55b2}", false},         // another maker
        {L"\\\\?\\hid#vid_18f&pid_0f99#7&1", false},                     // too few digits
        {L"\\\\?\\hid#pid_0f99&vid_18f8#7&1", true},                     // order does not matter
        {L"\\\\?\\hid#vid_18f8#7&1", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)));
        EXPECT_EQ(NamesOurMouse(c.path), c.ours);
    }
}

TEST(CloseDeviceTest, ClosesTheWriteHandleHandsTheReadHandleOnAndAllowsANewDiscovery) {
    DeviceWorld w;
    ASSERT_EQ(DiscoverDevice(w.program), 1);
    const HidHandle read = w.program.device.readHandle, write = w.program.device.writeHandle;
    w.mouse.Unplug();
    CloseDevice(w.program);
    const DeviceLink& d = w.program.device;
    EXPECT_EQ(d.devicePresent, 0);
    EXPECT_EQ(d.writeHandle, HID_HANDLE_NONE);
    EXPECT_EQ(d.readHandle, HID_HANDLE_NONE);
    EXPECT_EQ(d.retiredReadHandles, std::vector<HidHandle>{read}) << "the listener may be reading it";
    EXPECT_FALSE(w.mouse.IsOpen(write));
    EXPECT_TRUE(w.mouse.IsOpen(read));

    w.mouse.Plug();
    ASSERT_EQ(DiscoverDevice(w.program), 1);
    EXPECT_TRUE(IsValidHandle(d.readHandle));
    EXPECT_TRUE(IsValidHandle(d.writeHandle));
    EXPECT_NE(d.writeHandle, write) << "opened anew, not the dead one kept";
}

}  // namespace
}  // namespace kdx
