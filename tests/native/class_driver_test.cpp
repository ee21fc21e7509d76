// The program's own discovery, presence and listener against a bus that
// behaves as Windows' HID class driver does (a ring of input reports per open
// handle, collections another program holds, a crowded bus, two mice): what
// a user would see go wrong, each case a whole run from discovery to a press.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "device/discovery.h"
#include "device/listener.h"
#include "device/presence.h"
#include "device/push.h"
#include "device_fixture.h"

namespace kdx {
namespace {

using testing::Eventually;
using testing::Input;

// The factory profile with button 3 starting the calculator and button 4
// locking the workstation (both host-side).
ProfileSettings TestProfile() {
    ProfileSettings s = FactoryProfile1();
    s.keyFunction[2] = FN_CALCULATOR;
    s.keyFunction[3] = FN_LOCK;
    return s;
}

const std::vector<std::string> kPush = {"07 10 01 01", "07 10 02 02", "07 10 03 1F", "07 10 05 1F", "07 10 04 04",
                                        "07 10 06 1F", "07 10 09 09", "07 10 07 07", "07 11 00 00", "07 09 00 90"};

// The main window's part: notifications decided and handed to the presence,
// tries made when due; the listener on a thread of its own.
struct ClassDriverWorld : testing::DeviceWorld {
    explicit ClassDriverWorld(SimulatedMouse::Layout layout = {}) : DeviceWorld(layout) {
        mouse.SetNotifier([this](SimulatedMouse::Change change, const std::wstring& path) {
            std::lock_guard<std::mutex> guard(notesMutex);
            notes.push_back({change, path});
        });
    }
    ~ClassDriverWorld() { EndListener(); }

    // Start-up: discovery and the push.
    void StartUp() {
        Start(TestProfile());
        ApplyConfiguration(program);
    }
    void StartListener() {
        listener = std::thread([this] { ListenerThread(program); });
    }
    void EndListener() {
        if (!listener.joinable()) return;
        StopListener(program);
        mouse.Shutdown();
        listener.join();
    }
    void Deliver(uint64_t now) {
        std::vector<std::pair<SimulatedMouse::Change, std::wstring>> taken;
        {
            std::lock_guard<std::mutex> guard(notesMutex);
            taken.swap(notes);
        }
        for (const auto& [change, path] : taken) {
            const uint32_t event = change == SimulatedMouse::Change::Arrived ? DEVICE_ARRIVAL : DEVICE_REMOVE_COMPLETE;
            presence.OnEvent(DeviceChangeEvent(program, event, DEVICE_TYPE_INTERFACE, path), now);
        }
    }
    void RunUntil(uint64_t until) {
        while (presence.NextDue() && *presence.NextDue() <= until) presence.OnDue(*presence.NextDue());
    }
    // Button 3 pressed (while the driver is active), then button 4: once the
    // workstation is locked every report before it has been handled.
    size_t CalculatorsForOnePress(int mouseNumber = 1) {
        program.config.activation.driverActive = 1;
        const size_t before = launcher.StartedPrograms().size();
        const int locks = launcher.Locks();
        mouse.InjectInput(Input(6, 0xF3), mouseNumber);
        mouse.InjectInput(Input(6, 0xF5), mouseNumber);
        EXPECT_TRUE(Eventually([&] { return launcher.Locks() > locks; })) << "the listener went on reading";
        return launcher.StartedPrograms().size() - before;
    }
    size_t OpenReadHandles() const {
        size_t n = 0;
        for (const SimulatedMouse::HandleInfo& h : mouse.OpenHandles()) n += h.access == HidAccess::Read ? 1 : 0;
        return n;
    }

    MousePresence presence{program};
    std::mutex notesMutex;
    std::vector<std::pair<SimulatedMouse::Change, std::wstring>> notes;
    std::thread listener;
};

// The link is opened anew while the mouse stays and the listener waits in a
// read of the old one: the press is carried out once, and the old read
// handle does not stay open beside the new one.
TEST(ClassDriverTest, AReopenWhileTheMouseStaysCarriesOutAPressOnce) {
    struct Case {
        const char* name;
        bool holdFeature;
        void (*reopen)(ClassDriverWorld&);
    };
    const Case cases[] = {
        // Another program holds the feature collection; a resume re-applies.
        {"feature collection held, then a resume", true,
         [](ClassDriverWorld& w) {
             w.presence.OnEvent(SystemEvent::Resumed, 0);
             w.RunUntil(10000);
         }},
        // The window's thread closes the link and discovers the mouse again.
        {"the link reopened", false,
         [](ClassDriverWorld& w) {
             CloseDevice(w.program);
             DiscoverDevice(w.program);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassDriverWorld w;
        w.mouse.HoldFeatureCollection(c.holdFeature);
        w.StartUp();
        w.StartListener();
        ASSERT_EQ(w.CalculatorsForOnePress(), 1u) << "before the reopen";
        c.reopen(w);
        EXPECT_EQ(w.CalculatorsForOnePress(), 1u);
        EXPECT_EQ(w.OpenReadHandles(), 1u);
        EXPECT_EQ(w.program.device.devicePresent, 1);
    }
}

// Only one of the two collections there: absent, with nothing open (so no
// button acts and no report goes out), until the other one comes.
TEST(ClassDriverTest, AHalfFoundMouseIsAbsentWithNothingOpenUntilItIsWhole) {
    ClassDriverWorld w;
    w.mouse.SetHalf(true);
    {
        std::lock_guard<std::mutex> guard(w.notesMutex);
        w.notes.clear();
    }
    w.StartUp();
    EXPECT_EQ(w.program.device.devicePresent, 0);
    EXPECT_TRUE(w.mouse.OpenHandles().empty());
    EXPECT_TRUE(w.mouse.FeatureReports().empty());

    w.mouse.SetHalf(false);  // its feature collection arrives
    w.Deliver(1000);
    w.RunUntil(10000);
    EXPECT_EQ(w.program.device.devicePresent, 1);
    EXPECT_TRUE(IsValidHandle(w.program.device.readHandle));
    EXPECT_TRUE(IsValidHandle(w.program.device.writeHandle));
    EXPECT_EQ(w.ReportLines(), kPush) << "and it is told its configuration";
    EXPECT_EQ(w.mouse.OpenHandles().size(), 2u);
}

TEST(ClassDriverTest, ACrowdedBusStillFindsTheMouse) {
    // 98 other interfaces put the feature collection at index 100, 150 put
    // both collections past it.
    for (int others : {98, 150}) {
        SCOPED_TRACE(others);
        ClassDriverWorld w(SimulatedMouse::Layout{others});
        w.StartUp();
        EXPECT_EQ(w.program.device.devicePresent, 1);
        EXPECT_EQ(w.ReportLines(), kPush);
    }
}

// A re-apply the mouse refuses, or sends into handles that went dead when it
// started anew unheard, is tried again through a new link.
TEST(ClassDriverTest, ARefusedReapplyIsTriedAgainOnAReopenedLink) {
    struct Case {
        const char* name;
        void (*arrange)(SimulatedMouse&);
    };
    const Case cases[] = {
        {"one report refused", [](SimulatedMouse& m) { m.RefuseFeatureReports(1); }},
        {"a removal that went unheard", [](SimulatedMouse& m) { m.ResetSilently(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassDriverWorld w;
        w.StartUp();
        const HidHandle write = w.program.device.writeHandle;
        w.mouse.ClearReports();
        c.arrange(w.mouse);
        w.presence.OnEvent(SystemEvent::Resumed, 0);
        w.RunUntil(10000);
        const std::vector<std::string> lines = w.ReportLines();
        ASSERT_GE(lines.size(), kPush.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - 10, lines.end()), kPush) << "the last try took";
        EXPECT_NE(w.program.device.writeHandle, write) << "through a new link";
        EXPECT_EQ(w.mouse.OpenHandles().size(), 2u);
        EXPECT_FALSE(w.presence.NextDue());
    }
}

// Two KORVIX3s, their collections listed between each other's: one whole
// mouse is used, and the other's coming and going changes nothing.
TEST(ClassDriverTest, TwoMiceNeverMixAndTheOtherOneIsLeftAlone) {
    ClassDriverWorld w;
    w.mouse.AddSecondMouse();
    {
        std::lock_guard<std::mutex> guard(w.notesMutex);
        w.notes.clear();
    }
    w.StartUp();
    const HidHandle read = w.program.device.readHandle, write = w.program.device.writeHandle;
    EXPECT_EQ(w.mouse.MouseOf(read), 1);
    EXPECT_EQ(w.mouse.MouseOf(write), 1);
    EXPECT_EQ(w.mouse.OpenHandles().size(), 2u) << "nothing of the other mouse open";
    EXPECT_EQ(w.ReportLines(), kPush);
    EXPECT_TRUE(w.mouse.FeatureReports(2).empty());

    w.mouse.Unplug(2);
    w.mouse.Plug(2);
    w.Deliver(1000);
    w.RunUntil(10000);
    EXPECT_EQ(w.program.device.devicePresent, 1);
    EXPECT_EQ(w.program.device.readHandle, read);
    EXPECT_EQ(w.program.device.writeHandle, write);
    EXPECT_EQ(w.ReportLines(), kPush) << "no push for the other mouse's coming";
    EXPECT_TRUE(w.mouse.FeatureReports(2).empty());
    w.StartListener();
    EXPECT_EQ(w.CalculatorsForOnePress(), 1u);
}

}  // namespace
}  // namespace kdx
