// kdxctl's device verbs on Windows: the system's SetupAPI/HID bus when no bus
// is lent (no KORVIX3 on this machine), and the push through a lent
// simulated mouse.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "device/simulated_mouse.h"
#include "device_session.h"
#include "kdxctl_runner.h"

namespace kdx {
namespace {

using testing_ctl::RunCtl;

// Both tests use this one file name: each call truncates what an earlier run left, and each test
// deletes the file itself at its end.
std::string TempConfig() {
    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    const std::string path = std::string(dir) + "kdxctl_device_win.ini";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before kdxctl opens it. Binary mode keeps each \r\n from being written as \r\r\n.
    std::ofstream(path, std::ios::binary)
        << "[Init]\r\nCurConfig=2\r\n"
           "[Config2]\r\nK1=1\r\nK2=2\r\nK3=38\r\nK4=5\r\nK5=4\r\nK6=17\r\nK7=13\r\nK8=11\r\nDPI_LEVEL=1\r\n"
           "WHEEL_STATUS=0\r\nDPI_SET1=1\r\nDPI_SET2=3\r\nDPI_SET3=4\r\nDPI_SET4=0\r\nDPI_SET_EN1=1\r\n"
           "DPI_SET_EN2=1\r\nDPI_SET_EN3=1\r\nDPI_SET_EN4=1\r\nLED_STATUS=2\r\n";
    return path;
}

TEST(KdxctlDeviceWin, TheSystemBusHasNoKorvix) {
    const std::string config = TempConfig();
    const std::vector<std::vector<std::string>> runs = {
        {"devices"}, {"apply", "--config", config}, {"dpi", "--config", config, "2"}, {"watch", "--config", config}};
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        const testing_ctl::CtlResult r = RunCtl(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("no KORVIX3 found"), std::string::npos) << r.err;
    }
    ::DeleteFileA(config.c_str());
}

TEST(KdxctlDeviceWin, ApplyAndDpiThroughALentSimulatedMouse) {
    const std::string config = TempConfig();
    SimulatedMouse mouse;
    // The bus is a bare pointer to a local, so it is taken back before the mouse goes out of
    // scope. No ASSERT stands in between, as its early return would leave the pointer behind.
    ctl::LendBus(&mouse);
    const testing_ctl::CtlResult applied = RunCtl({"apply", "--config", config});
    const testing_ctl::CtlResult dpi = RunCtl({"dpi", "--config", config, "2"});
    ctl::LendBus(nullptr);
    EXPECT_EQ(applied.code, 0) << applied.err;
    EXPECT_EQ(applied.out, RunCtl({"reports", "--config", config, "2"}).out);
    EXPECT_EQ(dpi.out, "07 09 01 B2\n");
    const std::vector<ReportBytes> received = mouse.FeatureReports();
    // The dpi command ran second, so its report is the last, at index 10: the four bytes it
    // printed, filled with zeros to nine.
    ASSERT_EQ(received.size(), 11u);
    EXPECT_EQ(received[2], (ReportBytes{7, 0x10, 3, 0x1F, 0, 0, 0, 0, 0}));
    EXPECT_EQ(received[10], (ReportBytes{7, 0x09, 1, 0xB2, 0, 0, 0, 0, 0}));
    ::DeleteFileA(config.c_str());
}

}  // namespace
}  // namespace kdx
