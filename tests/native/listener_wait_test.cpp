// The listener while the mouse is away: it sleeps instead of polling, closes
// the read handle of the mouse that went, and reads again once discovery has
// opened a new one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/discovery.h"
#include "device/listener.h"
#include "device/presence.h"
#include "device/push.h"
#include "device_fixture.h"
#include "fakes/forwarding_bus.h"

namespace kdx {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;

SimulatedMouse::Layout Unplugged() {
    SimulatedMouse::Layout layout;
    layout.startsPlugged = false;
    return layout;
}

TEST(ListenerWaitTest, SleepsWhileTheMouseIsAwayAndReadsAgainWhenItIsBack) {
    testing::DeviceWorld w(Unplugged());
    fakes::ReadCountingBus bus(w.mouse);
    w.program.ports.hid = &bus;
    ASSERT_EQ(DiscoverDevice(w.program), 0);
    std::thread listener([&w] { ListenerThread(w.program); });

    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(bus.reads, 0) << "no read without a handle";
    EXPECT_TRUE(w.clock.Pauses().empty()) << "and no polling";

    w.mouse.Plug();
    ASSERT_EQ(DiscoverDevice(w.program), 1);
    w.program.config.activation.driverActive = 0;
    w.mouse.InjectInput(testing::Input(6, 0));
    EXPECT_TRUE(Eventually([&] { return w.program.config.activation.driverActive == 1; }))
        << "discovery woke the listener, which read the activation report";

    // The mouse goes while the listener waits in a read.
    const HidHandle read = w.program.device.readHandle;
    w.mouse.Unplug();
    CloseDevice(w.program);
    EXPECT_TRUE(Eventually([&] { return !w.mouse.IsOpen(read); })) << "the listener closed the handle it read";
    // The read that failed as the mouse went may still be backing off once
    // (the link was closed a moment after the read ended); after that the
    // listener waits. Polling would add a pause every turn of its loop.
    w.clock.ClearPauses();
    const int readsThen = bus.reads;
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(bus.reads, readsThen);
    EXPECT_LE(w.clock.Pauses().size(), 1u);

    // Back again: the listener follows the new handle.
    w.mouse.Plug();
    ASSERT_EQ(DiscoverDevice(w.program), 1);
    w.program.config.activation.driverActive = 0;
    w.mouse.InjectInput(testing::Input(6, 0));
    EXPECT_TRUE(Eventually([&] { return w.program.config.activation.driverActive == 1; }));

    StopListener(w.program);
    w.mouse.Shutdown();  // wakes the read it waits in
    listener.join();
}

TEST(ListenerWaitTest, FailedReadsOfAMouseStillThereBackOffThenAskForANewLink) {
    const uint32_t expected[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1000, 1000, 1000};
    for (uint32_t n = 0; n < std::size(expected); ++n) EXPECT_EQ(ListenerRetryPause(n), expected[n]) << n;
    EXPECT_EQ(ListenerRetryPause(1000000), LISTENER_PAUSE_LIMIT_MS);

    testing::DeviceWorld w;
    MousePresence presence(w.program);
    int told = 0;
    w.program.hooks.linkBroken = [&told] { ++told; };
    w.Start();
    ApplyConfiguration(w.program);
    const HidHandle dead = w.program.device.readHandle;
    // The mouse started anew and nobody heard of it: reads of the old handle fail.
    w.mouse.ResetSilently();
    uint32_t failures = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(ListenerStep(w.program));
        ListenerIdle(w.program, failures);
        EXPECT_EQ(told, i + 1 >= static_cast<int>(LISTENER_FAILURES_BEFORE_REOPEN) ? 1 : 0) << "read " << i;
    }
    std::vector<uint32_t> pauses;
    for (const auto& p : w.clock.Pauses()) pauses.push_back(p.ms);
    EXPECT_EQ(pauses, (std::vector<uint32_t>{2, 4, 8, 16, 32, 64}));

    // The window hands it to the presence: a new link at once, the
    // configuration again once it settled, and the buttons work again.
    w.mouse.ClearReports();
    presence.OnEvent(SystemEvent::LinkBroken, 0);
    EXPECT_TRUE(IsValidHandle(w.program.device.readHandle));
    EXPECT_NE(w.program.device.readHandle, dead);
    EXPECT_FALSE(w.mouse.IsOpen(dead));
    ASSERT_TRUE(presence.NextDue());
    presence.OnDue(*presence.NextDue());
    EXPECT_EQ(w.mouse.FeatureReports().size(), 10u);
    w.mouse.Click(6);
    EXPECT_TRUE(ListenerStep(w.program));
    EXPECT_EQ(w.program.config.activation.driverActive, 1);
}

}  // namespace
}  // namespace kdx
