/*
 * Checks how the program finds its mouse on the HID bus, what it decides when told of a device
 * change, and how it lets the link go. Tests that must see or disturb the search run in a
 * DiscoveryWorld, where a WatchedBus stands in front of the simulated mouse; the others use a
 * plain DeviceWorld. DiscoverDevice fills program.device, and the later decisions read the path
 * and the present flag kept there, so what a test does before an event decides the answer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <cwctype>
#include <set>
#include <thread>

#include "device/listener.h"
#include "device/push.h"
#include "device_fixture.h"
#include "fakes/forwarding_bus.h"

namespace kdx {
namespace {

using testing::DeviceWorld;

// Sits between discovery and the simulated bus: records which indices were
// asked for, and fails the calls a test names.
class WatchedBus : public fakes::ForwardingBus {
public:
    using ForwardingBus::ForwardingBus;
    void BeginEnumeration() override {
        ++enumerations;
        inner_.BeginEnumeration();
    }
    // The index is noted before the failure is decided, so askedIndices also holds the ones
    // answered with Unreadable.
    HidIndex InterfacePath(int index, std::wstring& path) override {
        askedIndices.push_back(index);
        if (failingIndices.count(index)) return HidIndex::Unreadable;
        return inner_.InterfacePath(index, path);
    }
    // A refused Read open never reaches the simulated mouse, so it leaves no handle there. Probe
    // opens still pass, which lets a test have a mouse that is seen but cannot be read.
    HidHandle Open(const std::wstring& path, HidAccess access) override {
        if (failReadOpen && access == HidAccess::Read) return HID_HANDLE_INVALID;
        const HidHandle h = inner_.Open(path, access);
        if (access == HidAccess::Probe && IsValidHandle(h)) probes.insert(h);
        return h;
    }
    // Erasing a handle that was no probe does nothing, so one set serves for closes of every
    // access kind.
    void Close(HidHandle handle) override {
        probes.erase(handle);
        inner_.Close(handle);
    }

    std::vector<int> askedIndices;
    std::set<int> failingIndices;
    bool failReadOpen = false;
    std::set<HidHandle> probes;  // open ones
    int enumerations = 0;
};

struct DiscoveryWorld : DeviceWorld {
    // The base is built first, so mouse exists when bus takes it. The base has already set
    // ports.hid to the bare mouse; it is replaced here, before a test can run discovery.
    explicit DiscoveryWorld(SimulatedMouse::Layout layout = {}) : DeviceWorld(layout), bus(mouse) {
        program.ports.hid = &bus;
    }
    WatchedBus bus;
};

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
    EXPECT_EQ(d.devicePath, w.mouse.WriteCollectionPath()) << "the one of the two listed last";
    // A probe left open would also show in the count of two below, but this line tells which kind
    // leaked.
    EXPECT_TRUE(w.bus.probes.empty()) << "every probe closed";
    EXPECT_GE(w.mouse.RegisterCount(), 1);
    EXPECT_EQ(w.mouse.OpenHandles().size(), 2u);
}

// With the order turned round, devicePath becomes the read collection's path. The path kept is
// that of the collection found last, whatever its role, so code must not take it for the write
// collection's.
TEST(DiscoveryTest, WriteCollectionBeforeReadStillOpensBoth) {
    DiscoveryWorld w(SimulatedMouse::Layout{3, true});
    ASSERT_EQ(DiscoverDevice(w.program), 1);
    EXPECT_EQ(w.mouse.MouseOf(w.program.device.readHandle), 1);
    EXPECT_EQ(w.mouse.MouseOf(w.program.device.writeHandle), 1);
    EXPECT_EQ(w.program.device.devicePath, w.mouse.ReadCollectionPath());
}

TEST(DiscoveryTest, LooksAtEveryInterfaceUntilTheBusHasNoMore) {
    DiscoveryWorld w(SimulatedMouse::Layout{150});
    EXPECT_EQ(DiscoverDevice(w.program), 1);
    // Indices 0 to 152 are interfaces and 153 is the first without one. A search with a fixed
    // limit below that would stop early and fail here.
    EXPECT_EQ(w.bus.askedIndices.back(), 153) << "up to the index past the last interface";
}

TEST(DiscoveryTest, AFailingIndexDoesNotEndTheSearch) {
    DiscoveryWorld w;
    // Unreadable means this one index gave no path, unlike the answer past the end, so the search
    // has to go on at index 2.
    w.bus.failingIndices = {0, 1};
    EXPECT_EQ(DiscoverDevice(w.program), 1);
}

TEST(DiscoveryTest, NoMouseOnTheBus) {
    DiscoveryWorld w;
    w.mouse.Unplug();
    EXPECT_EQ(DiscoverDevice(w.program), 0);
    EXPECT_EQ(w.program.device.readHandle, HID_HANDLE_NONE);
    EXPECT_TRUE(w.program.device.devicePath.empty());
    // Tells an empty bus from a mouse that is there but cannot be opened whole, for which
    // mouseSeen is 1.
    EXPECT_EQ(w.program.device.mouseSeen, 0) << "nothing of it seen";
}

TEST(DiscoveryTest, AWholeLinkIsKeptByAnotherSearch) {
    DiscoveryWorld w;
    DiscoverDevice(w.program);
    const HidHandle read = w.program.device.readHandle, write = w.program.device.writeHandle;
    const int enumerations = w.bus.enumerations;
    EXPECT_EQ(DiscoverDevice(w.program), 1);
    // An unchanged count shows that the second call returned before it began an enumeration,
    // rather than searching again and arriving at the same handles.
    EXPECT_EQ(w.bus.enumerations, enumerations);
    EXPECT_EQ(w.program.device.readHandle, read);
    EXPECT_EQ(w.program.device.writeHandle, write);
}

// A collection that will not open as a whole mouse needs: absent, with
// nothing left open, but seen (start-up tries again).
TEST(DiscoveryTest, OneWholeMouseOrNone) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. Each case
        // arranges a world of its own, so one failure setting cannot leak into the next.
        void (*arrange)(DiscoveryWorld&);
    };
    const Case cases[] = {
        {"input collection refuses its open", [](DiscoveryWorld& w) { w.bus.failReadOpen = true; }},
        {"feature collection missing", [](DiscoveryWorld& w) { w.mouse.SetHalf(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscoveryWorld w;
        c.arrange(w);
        EXPECT_EQ(DiscoverDevice(w.program), 0);
        EXPECT_EQ(w.program.device.devicePresent, 0);
        EXPECT_FALSE(IsValidHandle(w.program.device.readHandle));
        EXPECT_FALSE(IsValidHandle(w.program.device.writeHandle));
        // Whichever half did open has to be closed again, or it would stay open with no field of
        // the link naming it.
        EXPECT_TRUE(w.mouse.OpenHandles().empty());
        EXPECT_EQ(w.program.device.mouseSeen, 1);
    }
}

TEST(DiscoveryTest, AFeatureCollectionHeldByAnotherProgramIsOpenedWithoutAccessRights) {
    DiscoveryWorld w;
    w.mouse.HoldFeatureCollection(true);
    ASSERT_EQ(DiscoverDevice(w.program), 1);
    // Starts false, so the test also fails if the link's write handle is not among the handles the
    // mouse has open.
    bool featureOnly = false;
    for (const SimulatedMouse::HandleInfo& h : w.mouse.OpenHandles())
        if (h.handle == w.program.device.writeHandle) featureOnly = h.access == HidAccess::FeatureOnly;
    EXPECT_TRUE(featureOnly);
    w.program.config.settings = FactoryProfile1();
    ApplyConfiguration(w.program);
    EXPECT_EQ(w.mouse.FeatureReports().size(), 10u) << "feature reports still go through";
}

// The instance is the path in lower case without its \\?\hid# prefix, its &colNN part, the last &
// group and the class in braces. In the first case &col02, &0001 and the braces go, leaving
// vid_18f8&pid_0f99&mi_01#7&5e7f8a9b&0; col03 with &0002 gives the same, which is how two
// collections are known as one mouse. A path of another form loses just what follows its #.
TEST(DeviceInstanceTest, WhatTheCollectionsOfOneInterfaceShare) {
    struct Case {
        const wchar_t* path;
        const wchar_t* instance;
    };
    const Case cases[] = {
        {L"\\\\?\\hid#vid_18f8&pid_0f99&mi_01&col02#7&5e7f8a9b&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}",
         L"vid_18f8&pid_0f99&mi_01#7&5e7f8a9b&0"},
        {L"\\\\?\\HID#VID_18F8&PID_0F99&MI_01&COL03#7&5E7F8A9B&0&0002#{4D1E55B2-F16F-11CF-88CB-001111000030}",
         L"vid_18f8&pid_0f99&mi_01#7&5e7f8a9b&0"},
        {L"\\\\?\\hid#vid_18f8&pid_0f99&mi_01&col02#8&2c3d4e5f&0&0001#{4d1e55b2}",
         L"vid_18f8&pid_0f99&mi_01#8&2c3d4e5f&0"},  // another mouse of the same kind
        {L"\\\\?\\hid#vid_18f8&pid_0f99&mi_00#7&1a2b&0&0000#{4d1e55b2}", L"vid_18f8&pid_0f99&mi_00#7&1a2b&0"},
        {L"\\\\?\\hid#{00001124-0000-1000-8000-00805f9b34fb}_vid&000218f8_pid&0f99&col02#9&2&0&0001#{4d1e}",
         L"{00001124-0000-1000-8000-00805f9b34fb}_vid&000218f8_pid&0f99#9&2&0"},
        {L"/dev/hidraw5#2", L"/dev/hidraw5"},
        {L"/dev/hidraw5", L"/dev/hidraw5"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)));
        EXPECT_EQ(DeviceInstanceOf(c.path), c.instance);
    }
}

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return s;
}

struct ChangeCase {
    // Also becomes the test's name, so it may hold only letters, digits and underscores and must
    // differ from the others.
    const char* name;
    uint32_t event;
    uint32_t deviceType;
    // 0 ours, 1 ours upper-cased, 2 another device's, 3 another KORVIX3's,
    // 4 the other vendor collection of ours
    int path;
    uint8_t presentBefore;
    SystemEvent expected;
};

class DeviceChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(DeviceChangeTest, Decides) {
    const ChangeCase& c = GetParam();
    DiscoveryWorld w;
    DiscoverDevice(w.program);
    // Set after discovery, so a case with 0 still has the devicePath of the mouse: it was found
    // once and is gone now.
    w.program.device.devicePresent = c.presentBefore;
    std::wstring other;
    // Asked of the mouse and not of the bus, to get a path that belongs to some other device.
    w.mouse.InterfacePath(0, other);
    const std::wstring& ours = w.program.device.devicePath;
    // Carries the right vendor and product ids but another instance, so it passes a test by ids
    // and fails one by instance.
    const std::wstring unseen = L"\\\\?\\HID#VID_18F8&PID_0F99&MI_02#9&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const std::wstring sibling = w.mouse.ReadCollectionPath();
    const std::wstring names[] = {ours, Upper(ours), other, unseen, sibling};
    const std::wstring& name = names[c.path];
    const int enumerationsBefore = w.bus.enumerations;
    EXPECT_EQ(DeviceChangeEvent(w.program, c.event, c.deviceType, name), c.expected);
    EXPECT_EQ(w.program.device.devicePresent, c.presentBefore) << "deciding changes nothing";
    EXPECT_EQ(w.bus.enumerations, enumerationsBefore) << "discovery waits for the settle delay";
}

constexpr uint32_t ARRIVAL = DEVICE_ARRIVAL, REMOVAL = DEVICE_REMOVE_COMPLETE, ITF = DEVICE_TYPE_INTERFACE;
using E = SystemEvent;

// A removal counts only while the mouse is present and the name has its instance: path 3 with
// present 1 gives None, path 4 gives MouseRemoved. An arrival of our own mouse counts whether or
// not it is present, while that of another one with the same ids counts only when none is in use.
// A record that is no interface gives None whatever its name.
INSTANTIATE_TEST_SUITE_P(
    Events, DeviceChangeTest,
    ::testing::Values(ChangeCase{"removal_ours", REMOVAL, ITF, 0, 1, E::MouseRemoved},
                      ChangeCase{"removal_other_case", REMOVAL, ITF, 1, 1, E::MouseRemoved},
                      ChangeCase{"removal_of_its_other_collection", REMOVAL, ITF, 4, 1, E::MouseRemoved},
                      ChangeCase{"removal_of_another_korvix3", REMOVAL, ITF, 3, 1, E::None},
                      ChangeCase{"removal_while_already_gone", REMOVAL, ITF, 0, 0, E::None},
                      ChangeCase{"removal_other_device", REMOVAL, ITF, 2, 1, E::None},
                      ChangeCase{"removal_not_interface_header", REMOVAL, 2, 0, 1, E::None},
                      ChangeCase{"arrival_while_absent", ARRIVAL, ITF, 1, 0, E::MouseArrived},
                      ChangeCase{"arrival_while_present", ARRIVAL, ITF, 0, 1, E::MouseArrived},
                      ChangeCase{"arrival_of_another_korvix3_while_none_is_used", ARRIVAL, ITF, 3, 0, E::MouseArrived},
                      ChangeCase{"arrival_of_another_korvix3_while_one_is_used", ARRIVAL, ITF, 3, 1, E::None},
                      ChangeCase{"arrival_other_device", ARRIVAL, ITF, 2, 0, E::None},
                      ChangeCase{"arrival_not_interface_header", ARRIVAL, 2, 0, 0, E::None},
                      ChangeCase{"other_event", 0x0007, ITF, 0, 1, E::None}),
    [](const ::testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.name); });

// These events come for a handle and not for a name, so no path is compared and no discovery is
// needed. The present flag tells the stages apart: a query is answered while the link is open, and
// once it has been closed for that query a failed query matters, whereas the completed removal has
// nothing left to do.
TEST(DeviceChangeTest, AboutTheLinksHandles) {
    struct Case {
        const char* name;
        uint32_t event;
        bool ours;
        uint8_t present;
        SystemEvent expected;
    };
    const Case cases[] = {
        {"query_remove", DEVICE_QUERY_REMOVE, true, 1, E::MouseQueryRemove},
        {"query_remove_of_another_device", DEVICE_QUERY_REMOVE, false, 1, E::None},
        {"query_remove_while_closed", DEVICE_QUERY_REMOVE, true, 0, E::None},
        {"query_failed_after_closing", DEVICE_QUERY_REMOVE_FAILED, true, 0, E::MouseQueryRemoveFailed},
        {"query_failed_while_open", DEVICE_QUERY_REMOVE_FAILED, true, 1, E::None},
        {"remove_pending", DEVICE_REMOVE_PENDING, true, 1, E::MouseRemoved},
        {"remove_complete", DEVICE_REMOVE_COMPLETE, true, 1, E::MouseRemoved},
        {"remove_complete_after_query", DEVICE_REMOVE_COMPLETE, true, 0, E::None},
        {"arrival", DEVICE_ARRIVAL, true, 1, E::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceWorld w;
        w.program.device.devicePresent = c.present;
        EXPECT_EQ(HandleChangeEvent(w.program, c.event, c.ours), c.expected);
    }
}

// Before any discovery devicePath is empty, and an empty name must not count as equal to it.
TEST(DeviceChangeTest, NothingMatchesBeforeTheMouseWasFound) {
    DeviceWorld w;
    EXPECT_FALSE(MatchesDevicePath(w.program, DEVICE_TYPE_INTERFACE, L""));
    EXPECT_FALSE(MatchesDevicePath(w.program, DEVICE_TYPE_INTERFACE, w.mouse.WriteCollectionPath()));
    // ...but its arrival is known by the ids in the name.
    EXPECT_EQ(DeviceChangeEvent(w.program, DEVICE_ARRIVAL, DEVICE_TYPE_INTERFACE, w.mouse.WriteCollectionPath()),
              SystemEvent::MouseArrived);
}

// Digits before the id are allowed and fewer than four are not: 000218f8 and 0218f8 both end in
// 18f8 and match, while 18f does not. Letter case is ignored.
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

TEST(CloseDeviceTest, ClosesBothHandlesAndAllowsANewDiscovery) {
    DeviceWorld w;
    ASSERT_EQ(DiscoverDevice(w.program), 1);
    const HidHandle read = w.program.device.readHandle, write = w.program.device.writeHandle;
    w.mouse.Unplug();
    CloseDevice(w.program);
    // A reference, so the checks after the second discovery see the new link through it.
    const DeviceLink& d = w.program.device;
    EXPECT_EQ(d.devicePresent, 0);
    EXPECT_EQ(d.writeHandle, HID_HANDLE_NONE);
    EXPECT_EQ(d.readHandle, HID_HANDLE_NONE);
    EXPECT_FALSE(w.mouse.IsOpen(write));
    EXPECT_FALSE(w.mouse.IsOpen(read)) << "nobody was reading it";

    w.mouse.Plug();
    ASSERT_EQ(DiscoverDevice(w.program), 1);
    EXPECT_TRUE(IsValidHandle(d.readHandle));
    EXPECT_NE(d.writeHandle, write) << "opened anew, not the dead one kept";
}

// The listener waits in a read while the window's thread closes the link:
// the read is cancelled and the listener closes its handle (Windows would
// block a close from the window's thread until a report came).
TEST(CloseDeviceTest, AReadWaitingOnAnotherThreadIsCancelledAndItsThreadClosesTheHandle) {
    DeviceWorld w;
    ASSERT_EQ(DiscoverDevice(w.program), 1);
    const HidHandle read = w.program.device.readHandle;
    std::atomic<bool> stepped{false};
    std::thread listener([&] {
        ListenerStep(w.program);
        stepped = true;
    });
    // The listener writes readInProgress from its own thread, so it is looked at under the
    // program's lock.
    auto reading = [&] {
        std::lock_guard<std::recursive_mutex> guard(w.program.lock);
        return w.program.device.readInProgress == read;
    };
    while (!reading()) std::this_thread::yield();
    CloseDeviceAndWait(w.program);
    // Checked before the join, since after it the handle could be closed merely because the thread
    // had finished.
    EXPECT_FALSE(w.mouse.IsOpen(read)) << "closed before the wait returned";
    listener.join();
    EXPECT_TRUE(stepped);
    EXPECT_TRUE(w.mouse.OpenHandles().empty());
}

}  // namespace
}  // namespace kdx
