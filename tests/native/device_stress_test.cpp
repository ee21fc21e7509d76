// Pushes on one thread race DPI presses handled by the listener on another;
// the simulated mouse's record must show every report whole, every push's
// ten reports together and in order, built from one state of the model, and
// every DPI report built from what the push before it applied.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "device/listener.h"
#include "device/push.h"
#include "device_fixture.h"

namespace kdx {
namespace {

using testing::DeviceWorld;
using testing::Input;

ProfileSettings ProfileA() { return FactoryProfile1(); }

ProfileSettings ProfileB() {
    ProfileSettings s = FactoryProfile1();
    const int32_t codes[8] = {2, 1, 11, 21, 3, FN_DPI_CYCLE, 12, 25};
    std::copy(std::begin(codes), std::end(codes), s.keyFunction);
    s.wheelStatus = 1;
    const uint8_t dpi[4] = {3, 0, 1, 2};
    std::copy(std::begin(dpi), std::end(dpi), s.dpiSet);
    s.dpiSetEnabled[2] = 0;
    s.ledStatus = 2;
    return s;
}

bool IsDpiReportOf(const ReportBytes& r, const ProfileSettings& s) {
    if (r[1] != CMD_DPI_LIGHT || r[2] >= DPI_LEVEL_COUNT) return false;
    return r[3] == DpiLightReport(r[2], s.dpiSet[r[2]], s.ledStatus)[3];
}

// The push's reports with the DPI report left out (its level may have been
// stepped between the model write and the push).
bool IsPushOf(const std::vector<ReportBytes>& reports, size_t at, const ProfileSettings& s) {
    const std::vector<ReportHead> expected = PushReports(s);
    if (at + expected.size() > reports.size()) return false;
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        if (!std::equal(expected[i].begin(), expected[i].end(), reports[at + i].begin())) return false;
    return IsDpiReportOf(reports[at + expected.size() - 1], s);
}

TEST(DeviceStressTest, PushesAndDpiPressesNeverInterleaveOrTear) {
    constexpr int PUSHES = 150;
    constexpr int PRESSES = 600;
    DeviceWorld w;
    w.Start(ProfileA());
    ApplyConfiguration(w.program);
    // A real SetFeature takes about a millisecond; the pause gives the other
    // thread a window to cut in wherever the program would let it.
    w.mouse.SetReportLog([](const std::string&) { std::this_thread::sleep_for(std::chrono::microseconds(50)); });

    std::atomic<bool> stop{false};
    std::thread listener([&] {
        while (!stop) ListenerStep(w.program);
    });
    std::thread presser([&] {
        for (int i = 0; i < PRESSES; ++i) {
            // An activation report first: while waiting it activates, while
            // active it does nothing.
            w.mouse.InjectInput(Input(6, 0));
            w.mouse.InjectInput(Input(6, 0xF6));
            if (i % 16 == 0) std::this_thread::yield();
        }
    });
    std::thread pusher([&] {
        for (int i = 0; i < PUSHES; ++i) {
            {
                std::lock_guard<std::recursive_mutex> guard(w.program.lock);
                w.program.config.settings = i % 2 ? ProfileB() : ProfileA();
            }
            ApplyConfiguration(w.program);
        }
    });
    pusher.join();
    presser.join();
    while (w.mouse.PendingInput() > 0) std::this_thread::yield();
    stop = true;
    w.mouse.Shutdown();
    listener.join();

    const std::vector<ReportBytes> reports = w.mouse.FeatureReports();
    const ProfileSettings profiles[2] = {ProfileA(), ProfileB()};
    int pushes = 0;
    int dpiReports = 0;
    const ProfileSettings* applied = nullptr;
    for (size_t i = 0; i < reports.size();) {
        const ReportBytes& r = reports[i];
        ASSERT_EQ(r.size(), SimulatedMouse::FEATURE_LENGTH);
        ASSERT_EQ(std::count(r.begin() + 4, r.end(), 0), SimulatedMouse::FEATURE_LENGTH - 4) << "report " << i;
        if (r[1] == CMD_BUTTON_FUNCTION) {
            const ProfileSettings* match = nullptr;
            for (const ProfileSettings& p : profiles)
                if (IsPushOf(reports, i, p)) match = &p;
            ASSERT_NE(match, nullptr) << "push starting at report " << i << " is torn or interleaved";
            applied = match;
            i += PushReports(*match).size();
            ++pushes;
        } else {
            ASSERT_NE(applied, nullptr);
            ASSERT_TRUE(IsDpiReportOf(r, *applied))
                << "report " << i << " " << FormatReportLine(r.data(), r.size()) << " not from the applied profile";
            ++i;
            ++dpiReports;
        }
    }
    EXPECT_EQ(pushes, PUSHES + 1);
    EXPECT_GT(dpiReports, 0);
}

}  // namespace
}  // namespace kdx
