// The mouse coming and going, sleep and the session, as the main window hands
// them on: the simulated mouse's notifications decided and carried out, and
// the tries made when the schedule says.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <string>
#include <vector>

#include "device/discovery.h"
#include "device/listener.h"
#include "device/presence.h"
#include "device/push.h"
#include "device_fixture.h"
#include "fakes/forwarding_bus.h"

namespace kdx {
namespace {

const std::vector<std::string> kFactoryPush = {"07 10 01 01", "07 10 02 02", "07 10 03 03", "07 10 05 05",
                                               "07 10 04 04", "07 10 06 1F", "07 10 09 09", "07 10 07 07",
                                               "07 11 00 00", "07 09 00 90"};

SimulatedMouse::Layout MouseThatStarts(bool plugged) {
    SimulatedMouse::Layout layout;
    layout.startsPlugged = plugged;
    return layout;
}

// Refuses the next `refusals` feature reports, as a mouse still waking up does.
class RefusingBus : public fakes::ForwardingBus {
public:
    using ForwardingBus::ForwardingBus;
    bool SetFeature(HidHandle h, const uint8_t* d, size_t n) override {
        if (refusals > 0) {
            --refusals;
            return false;
        }
        return inner_.SetFeature(h, d, n);
    }
    int refusals = 0;
};

// The program as the main window runs it: start-up's discovery and push,
// then the bus's notifications handed to the presence at the times a test
// gives, and the tries made when they are due.
struct ResidentWorld : testing::DeviceWorld {
    explicit ResidentWorld(bool plugged = true) : DeviceWorld(MouseThatStarts(plugged)), bus(mouse) {
        program.ports.hid = &bus;
        mouse.SetNotifier([this](SimulatedMouse::Change change, const std::wstring& path) {
            notes.push_back({change, path});
        });
    }
    // Start-up: discovery, then the push whether or not the mouse is there.
    void StartUp(const ProfileSettings& settings = FactoryProfile1()) {
        Start(settings);
        ApplyConfiguration(program);
    }
    void Deliver(uint64_t now) {
        for (const auto& [change, path] : notes) {
            const uint32_t event = change == SimulatedMouse::Change::Arrived ? DEVICE_ARRIVAL : DEVICE_REMOVE_COMPLETE;
            presence.OnEvent(DeviceChangeEvent(program, event, DEVICE_TYPE_INTERFACE, path), now);
        }
        notes.clear();
    }
    void RunUntil(uint64_t until) {
        while (presence.NextDue() && *presence.NextDue() <= until) presence.OnDue(*presence.NextDue());
    }
    void Replug(uint64_t at) {
        mouse.Unplug();
        Deliver(at);
        mouse.Plug();
        Deliver(at + 10);
        RunUntil(at + 5000);
    }

    RefusingBus bus;
    std::vector<std::pair<SimulatedMouse::Change, std::wstring>> notes;
    MousePresence presence{program};
};

TEST(PresenceTest, StartedWithoutTheMouseItGetsThePushWhenItArrives) {
    ResidentWorld w(false);
    w.StartUp();
    EXPECT_EQ(w.program.device.devicePresent, 0);
    EXPECT_TRUE(w.ReportLines().empty());
    EXPECT_TRUE(w.ui.Boxes().empty()) << "no mouse is no error";
    const int writes = w.files.WriteCount();

    w.mouse.Plug();
    ASSERT_EQ(w.notes.size(), 3u) << "one arrival per interface";
    w.Deliver(1000);
    w.RunUntil(1000 + REAPPLY_SETTLE_MS - 1);
    EXPECT_TRUE(w.ReportLines().empty()) << "the mouse is given time to settle";
    w.RunUntil(10000);
    EXPECT_EQ(w.ReportLines(), kFactoryPush) << "exactly one push";
    EXPECT_EQ(w.program.device.devicePresent, 1);
    EXPECT_EQ(w.files.WriteCount(), writes) << "a re-apply writes no file";
    // The push made button 6 host-side: the user is asked to click, and the
    // listener hears the mouse again.
    EXPECT_EQ(w.program.config.activation.driverActive, 0);
    EXPECT_EQ(w.program.config.activation.activationButton, 6);
    w.mouse.Click(6);
    EXPECT_TRUE(ListenerStep(w.program));
    EXPECT_EQ(w.program.config.activation.driverActive, 1);
}

TEST(PresenceTest, UnplugKeepsTheProgramAndEachReturnPushesOnce) {
    ResidentWorld w;
    w.StartUp();
    ASSERT_EQ(w.ReportLines(), kFactoryPush);
    w.mouse.ClearReports();

    w.mouse.Unplug();
    w.Deliver(100);
    EXPECT_EQ(w.program.device.devicePresent, 0);
    EXPECT_FALSE(IsValidHandle(w.program.device.writeHandle));
    EXPECT_FALSE(w.presence.NextDue()) << "nothing to send to a mouse that is not there";
    for (int round = 0; round < 2; ++round) {
        w.mouse.Plug();
        w.Deliver(1000 + 10000 * round);
        w.RunUntil(9000 + 10000 * round);
        EXPECT_EQ(w.ReportLines(), kFactoryPush) << "round " << round;
        w.mouse.ClearReports();
        w.mouse.Unplug();
        w.Deliver(9500 + 10000 * round);
    }
}

TEST(PresenceTest, WhatGoesBackIsWhatTheMouseWasLastToldNotUnappliedEdits) {
    ResidentWorld w;
    w.StartUp();
    // Activation, then a DPI step from the mouse: level 0 -> 1.
    w.mouse.Click(6);
    ListenerStep(w.program);
    w.mouse.Click(6);
    ListenerStep(w.program);
    // Edited in the window and never applied.
    {
        std::lock_guard<std::recursive_mutex> guard(w.program.lock);
        w.program.config.settings.keyFunction[0] = 2;
        w.program.config.settings.wheelStatus = 1;
    }
    w.mouse.ClearReports();
    w.Replug(20000);
    std::vector<std::string> expected = kFactoryPush;
    expected.back() = "07 09 01 A0";
    EXPECT_EQ(w.ReportLines(), expected);

    // Applied while the mouse is away: that is what it gets when it is back.
    w.mouse.Unplug();
    w.Deliver(30000);
    ApplyConfiguration(w.program);
    EXPECT_EQ(w.ReportLines(), expected) << "nothing sent to an absent mouse";
    w.mouse.ClearReports();
    w.mouse.Plug();
    w.Deliver(31000);
    w.RunUntil(40000);
    const std::vector<std::string> applied = w.ReportLines();
    ASSERT_EQ(applied.size(), 10u);
    EXPECT_EQ(applied[0], "07 10 01 02");
    EXPECT_EQ(applied[8], "07 11 01 00");
}

TEST(PresenceTest, ATryTheMouseRefusesIsMadeAgain) {
    ResidentWorld w;
    w.StartUp();
    w.mouse.ClearReports();
    w.bus.refusals = 3;  // three of the first try's ten reports
    w.presence.OnEvent(SystemEvent::Resumed, 0);
    w.RunUntil(REAPPLY_SETTLE_MS);
    EXPECT_EQ(w.ReportLines().size(), 7u) << "the rest of the try still went out";
    EXPECT_TRUE(w.presence.NextDue()) << "and it is tried again";
    w.mouse.ClearReports();
    w.RunUntil(10000);
    EXPECT_EQ(w.ReportLines(), kFactoryPush);
    EXPECT_FALSE(w.presence.NextDue());
}

TEST(PresenceTest, ResumeWithTheMouseStillThereKeepsItsHandles) {
    ResidentWorld w;
    w.StartUp();
    const HidHandle read = w.program.device.readHandle, write = w.program.device.writeHandle;
    const int registrations = w.mouse.RegisterCount();
    w.mouse.ClearReports();
    w.presence.OnEvent(SystemEvent::Resumed, 0);
    w.presence.OnEvent(SystemEvent::Resumed, 40);
    w.RunUntil(10000);
    EXPECT_EQ(w.ReportLines(), kFactoryPush);
    EXPECT_EQ(w.program.device.readHandle, read);
    EXPECT_EQ(w.program.device.writeHandle, write);
    EXPECT_EQ(w.mouse.RegisterCount(), registrations) << "no new discovery";
}

// Disabling the mouse or updating its driver first asks whether it may go:
// every handle is closed before the answer (the listener's read cancelled,
// its handle closed by the listener), or the system asks for a restart. When
// the removal does not happen after all the link comes back, without a push.
TEST(PresenceTest, AQueryToRemoveTheMouseClosesEveryHandleBeforeItIsAnswered) {
    ResidentWorld w;
    w.StartUp();
    std::thread listener([&w] { ListenerThread(w.program); });
    auto reading = [&w] {
        std::lock_guard<std::recursive_mutex> guard(w.program.lock);
        return w.program.device.readInProgress != HID_HANDLE_NONE;
    };
    while (!reading()) std::this_thread::yield();
    w.mouse.ClearReports();

    w.presence.OnEvent(HandleChangeEvent(w.program, DEVICE_QUERY_REMOVE, true), 0);
    EXPECT_TRUE(w.mouse.OpenHandles().empty()) << "closed before the answer";
    EXPECT_EQ(w.program.device.devicePresent, 0);

    w.presence.OnEvent(HandleChangeEvent(w.program, DEVICE_QUERY_REMOVE_FAILED, true), 10);
    EXPECT_EQ(w.program.device.devicePresent, 1);
    EXPECT_EQ(w.mouse.OpenHandles().size(), 2u);
    EXPECT_FALSE(w.presence.NextDue());
    EXPECT_TRUE(w.ReportLines().empty()) << "the mouse kept its configuration";
    w.program.config.activation.driverActive = 1;
    w.mouse.InjectInput(testing::Input(6, 0xF6));
    while (w.ReportLines().empty()) std::this_thread::yield();  // the DPI step's report
    EXPECT_EQ(w.ReportLines(), std::vector<std::string>{"07 09 01 A0"});

    StopListener(w.program);
    w.mouse.Shutdown();
    listener.join();
}

// A push the mouse refuses through a handle that looks fine (it started
// anew, its removal unheard) is told to the window, whose presence opens a
// new link and tells the mouse again.
TEST(PresenceTest, APushTheMouseRefusesIsMadeAgainOnANewLink) {
    ResidentWorld w;
    int told = 0;
    w.program.hooks.linkBroken = [&told] { ++told; };
    w.StartUp();
    EXPECT_EQ(told, 0);
    w.mouse.ResetSilently();
    w.mouse.ClearReports();
    ApplyConfiguration(w.program);  // the user applies
    EXPECT_TRUE(w.ReportLines().empty());
    ASSERT_EQ(told, 1) << "once for the whole push";

    const HidHandle stale = w.program.device.writeHandle;
    w.presence.OnEvent(SystemEvent::LinkBroken, 1000);
    EXPECT_NE(w.program.device.writeHandle, stale);
    EXPECT_FALSE(w.mouse.IsOpen(stale));
    w.RunUntil(10000);
    EXPECT_EQ(w.ReportLines(), kFactoryPush);

    // Without a mouse there is nothing to heal: no tell.
    w.mouse.Unplug();
    w.Deliver(20000);
    ApplyConfiguration(w.program);
    EXPECT_EQ(told, 1);
}

// Each kind of notification: how many pushes it brings, and whether a
// shortcut held at that moment is let go.
struct EventCase {
    const char* name;
    SystemEvent event;
    size_t reports;
    bool releases;
};

class PresenceEventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(PresenceEventTest, PushesAndReleases) {
    const EventCase& c = GetParam();
    ResidentWorld w;
    ProfileSettings s = FactoryProfile1();
    s.keyFunction[5] = 1;
    s.keyFunction[2] = 31;  // button 3: copy, which holds Ctrl+C for a moment
    w.StartUp(s);
    w.program.config.activation.driverActive = 1;
    w.mouse.ClearReports();
    w.input.Clear();

    std::set<uint8_t> downAfterEvent;
    w.clock.onSleep = [&](uint64_t) {
        w.presence.OnEvent(c.event, 0);
        downAfterEvent = w.input.KeysDown();
    };
    w.mouse.InjectInput(testing::Input(6, 0xF3));
    ASSERT_TRUE(ListenerStep(w.program));
    EXPECT_EQ(downAfterEvent.empty(), c.releases);
    EXPECT_TRUE(w.input.KeysDown().empty()) << "the shortcut ends with nothing down either way";

    w.clock.onSleep = nullptr;
    w.RunUntil(10000);
    EXPECT_EQ(w.ReportLines().size(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(
    Events, PresenceEventTest,
    ::testing::Values(EventCase{"arrival", SystemEvent::MouseArrived, 10, false},
                      EventCase{"resume", SystemEvent::Resumed, 10, false},
                      EventCase{"unlock", SystemEvent::SessionUnlocked, 10, false},
                      EventCase{"session_back", SystemEvent::SessionReturned, 10, false},
                      EventCase{"removal", SystemEvent::MouseRemoved, 0, true},
                      EventCase{"lock", SystemEvent::SessionLocked, 0, true},
                      EventCase{"session_left", SystemEvent::SessionLeft, 0, true},
                      EventCase{"suspend", SystemEvent::Suspending, 0, true},
                      EventCase{"nothing_followed", SystemEvent::None, 0, false}),
    [](const ::testing::TestParamInfo<EventCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kdx
