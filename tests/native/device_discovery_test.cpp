#include <gtest/gtest.h>

#include <cwctype>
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
    int path;  // 0 ours, 1 ours upper-cased, 2 another device's
    uint8_t presentBefore;
    DeviceChangeOutcome outcome;
    uint8_t presentAfter;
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
    const std::wstring name = c.path == 0 ? ours : c.path == 1 ? Upper(ours) : other;
    const int enumerationsBefore = w.bus.enumerations;
    EXPECT_EQ(OnDeviceChange(w.program, c.event, c.deviceType, name), c.outcome);
    EXPECT_EQ(w.program.device.devicePresent, c.presentAfter);
    EXPECT_EQ(w.bus.enumerations - enumerationsBefore, c.outcome == DeviceChangeOutcome::Rediscovered ? 1 : 0);
}

constexpr uint32_t ARRIVAL = DEVICE_ARRIVAL, REMOVAL = DEVICE_REMOVE_COMPLETE, ITF = DEVICE_TYPE_INTERFACE;
using O = DeviceChangeOutcome;

INSTANTIATE_TEST_SUITE_P(
    Events, DeviceChangeTest,
    ::testing::Values(ChangeCase{"removal_ours", REMOVAL, ITF, 0, 1, O::Removed, 0},
                      ChangeCase{"removal_other_case", REMOVAL, ITF, 1, 1, O::Removed, 0},
                      ChangeCase{"removal_other_device", REMOVAL, ITF, 2, 1, O::None, 1},
                      ChangeCase{"removal_not_interface_header", REMOVAL, 2, 0, 1, O::None, 1},
                      ChangeCase{"arrival_while_present", ARRIVAL, ITF, 0, 1, O::None, 1},
                      ChangeCase{"arrival_while_absent", ARRIVAL, ITF, 1, 0, O::Rediscovered, 1},
                      ChangeCase{"arrival_other_device", ARRIVAL, ITF, 2, 0, O::None, 0},
                      ChangeCase{"other_event", 0x0007, ITF, 0, 1, O::None, 1}),
    [](const ::testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.name); });

TEST(DeviceChangeTest, NothingMatchesBeforeTheMouseWasFound) {
    DeviceWorld w;
    EXPECT_FALSE(MatchesDevicePath(w.program, DEVICE_TYPE_INTERFACE, L""));
    EXPECT_FALSE(MatchesDevicePath(w.program, DEVICE_TYPE_INTERFACE, w.mouse.WriteCollectionPath()));
}

}  // namespace
}  // namespace kdx
