// The listener while the mouse is away: it sleeps instead of polling, closes
// the read handle of the mouse that went, and reads again once discovery has
// opened a new one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/discovery.h"
#include "device/listener.h"
#include "device_fixture.h"

namespace kdx {
namespace {

using namespace std::chrono_literals;

// Counts the reads the listener makes.
class CountingBus : public HidBus {
public:
    explicit CountingBus(HidBus& inner) : inner_(inner) {}
    void BeginEnumeration() override { inner_.BeginEnumeration(); }
    void EndEnumeration() override { inner_.EndEnumeration(); }
    bool InterfacePath(int index, std::wstring& path) override { return inner_.InterfacePath(index, path); }
    HidHandle Open(const std::wstring& path, HidAccess access) override { return inner_.Open(path, access); }
    void Close(HidHandle handle) override { inner_.Close(handle); }
    bool GetAttributes(HidHandle h, uint16_t& v, uint16_t& p) override { return inner_.GetAttributes(h, v, p); }
    bool GetCaps(HidHandle h, HidCaps& caps) override { return inner_.GetCaps(h, caps); }
    bool SetFeature(HidHandle h, const uint8_t* d, size_t n) override { return inner_.SetFeature(h, d, n); }
    bool Read(HidHandle h, uint8_t* d, size_t n) override {
        ++reads;
        return inner_.Read(h, d, n);
    }
    void RegisterNotifications() override { inner_.RegisterNotifications(); }
    std::atomic<int> reads{0};

private:
    HidBus& inner_;
};

template <class Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 400; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

SimulatedMouse::Layout Unplugged() {
    SimulatedMouse::Layout layout;
    layout.startsPlugged = false;
    return layout;
}

TEST(ListenerWaitTest, SleepsWhileTheMouseIsAwayAndReadsAgainWhenItIsBack) {
    testing::DeviceWorld w(Unplugged());
    CountingBus bus(w.mouse);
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
    w.clock.ClearPauses();
    const int readsThen = bus.reads;
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(bus.reads, readsThen);
    EXPECT_TRUE(w.clock.Pauses().empty());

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

TEST(ListenerWaitTest, AFailingReadOfAMouseStillThereBacksOffToOnceASecond) {
    const uint32_t expected[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1000, 1000, 1000};
    for (uint32_t n = 0; n < std::size(expected); ++n) EXPECT_EQ(ListenerRetryPause(n), expected[n]) << n;
    EXPECT_EQ(ListenerRetryPause(1000000), LISTENER_PAUSE_LIMIT_MS);

    // Idle with a handle that still counts as current: a pause, growing.
    testing::DeviceWorld w;
    ASSERT_EQ(DiscoverDevice(w.program), 1);
    uint32_t failures = 0;
    for (int i = 0; i < 3; ++i) ListenerIdle(w.program, failures);
    EXPECT_EQ(w.clock.Pauses(), (std::vector<fakes::FakeClock::Pause>{{2, false}, {4, false}, {8, false}}));
    EXPECT_EQ(failures, 3u);
}

}  // namespace
}  // namespace kdx
