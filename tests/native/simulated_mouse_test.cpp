#include <gtest/gtest.h>

#include <thread>

#include "device/simulated_mouse.h"
#include "device_fixture.h"

namespace kdx {
namespace {

using testing::Input;

struct OpenedMouse {
    SimulatedMouse mouse;
    HidHandle reader = HID_HANDLE_INVALID;
    HidHandle writer = HID_HANDLE_INVALID;
    OpenedMouse() {
        reader = mouse.Open(mouse.ReadCollectionPath(), HidAccess::Read);
        writer = mouse.Open(mouse.WriteCollectionPath(), HidAccess::Write);
    }
    bool Send(std::initializer_list<uint8_t> head) {
        ReportBytes r(SimulatedMouse::FEATURE_LENGTH, 0);
        std::copy(head.begin(), head.end(), r.begin());
        return mouse.SetFeature(writer, r.data(), r.size());
    }
    ReportBytes ReadOne() {
        ReportBytes r(SimulatedMouse::INPUT_LENGTH, 0xEE);
        EXPECT_TRUE(mouse.Read(reader, r.data(), r.size()));
        return r;
    }
};

TEST(SimulatedMouseTest, BusListsOtherDevicesThenTheMouseCollections) {
    SimulatedMouse mouse;
    std::wstring path;
    int mouseInterfaces = 0;
    for (int i = 0; mouse.InterfacePath(i, path); ++i) {
        const HidHandle probe = mouse.Open(path, HidAccess::Probe);
        ASSERT_TRUE(IsValidHandle(probe));
        uint16_t vid = 0, pid = 0;
        HidCaps caps;
        ASSERT_TRUE(mouse.GetAttributes(probe, vid, pid));
        ASSERT_TRUE(mouse.GetCaps(probe, caps));
        if (vid == 0x18F8 && pid == 0x0F99) {
            EXPECT_GE(i, SimulatedMouse::DEFAULT_OTHER_INTERFACES);
            ++mouseInterfaces;
            if (caps.usagePage == 0xFF00) {
                EXPECT_EQ(caps.inputReportByteLength, SimulatedMouse::INPUT_LENGTH);
            }
            if (caps.usagePage == 0xFF01) {
                EXPECT_EQ(caps.featureReportByteLength, SimulatedMouse::FEATURE_LENGTH);
            }
        }
        mouse.Close(probe);
    }
    EXPECT_EQ(mouseInterfaces, 3);
}

TEST(SimulatedMouseTest, RecordsAcceptedFeatureReportsAndRefusesMalformedOnes) {
    OpenedMouse m;
    std::vector<std::string> logged;
    m.mouse.SetReportLog([&logged](const std::string& line) { logged.push_back(line); });
    EXPECT_TRUE(m.Send({7, 0x10, 6, 0x1F}));
    // Short buffer, wrong report id, a handle opened without write access.
    ReportBytes shortReport = {7, 0x10, 1, 1};
    EXPECT_FALSE(m.mouse.SetFeature(m.writer, shortReport.data(), shortReport.size()));
    EXPECT_FALSE(m.Send({6, 0x10, 1, 1}));
    ReportBytes ok(SimulatedMouse::FEATURE_LENGTH, 0);
    ok[0] = 7;
    EXPECT_FALSE(m.mouse.SetFeature(m.reader, ok.data(), ok.size()));

    ASSERT_EQ(m.mouse.FeatureReports().size(), 1u);
    EXPECT_EQ(logged, std::vector<std::string>{"07 10 06 1F"});
    EXPECT_EQ(m.mouse.DeviceFunctionOf(6), 0x1F);
    m.mouse.ClearReports();
    EXPECT_TRUE(m.mouse.FeatureReports().empty());
}

TEST(SimulatedMouseTest, ClickSendsActivationOnceThenTheButtonsOwnReport) {
    OpenedMouse m;
    EXPECT_FALSE(m.mouse.Click(6)) << "unconfigured button reports nothing";
    m.Send({7, 0x10, 6, 0x1F});   // button 6, id 6: host-side
    m.Send({7, 0x10, 9, 0x09});   // button 7, id 9: mouse-side
    EXPECT_TRUE(m.mouse.Click(1)) << "any click activates";
    EXPECT_EQ(m.ReadOne(), Input(6, 0));
    EXPECT_TRUE(m.mouse.Click(6));
    EXPECT_EQ(m.ReadOne(), Input(6, 0xF6));
    EXPECT_FALSE(m.mouse.Click(7));
    EXPECT_FALSE(m.mouse.Click(1));
    EXPECT_FALSE(m.mouse.Click(9));
    m.Send({7, 0x10, 9, 0x1F});  // a new push arms activation again
    EXPECT_TRUE(m.mouse.Click(7));
    EXPECT_EQ(m.ReadOne(), Input(6, 0));
    EXPECT_TRUE(m.mouse.Click(7));
    EXPECT_EQ(m.ReadOne(), Input(6, 0xF9));
}

TEST(SimulatedMouseTest, BlockedReadWakesOnInputAndFailsOnUnplug) {
    OpenedMouse m;
    ReportBytes got(SimulatedMouse::INPUT_LENGTH, 0);
    std::thread reader([&] { EXPECT_TRUE(m.mouse.Read(m.reader, got.data(), got.size())); });
    m.mouse.InjectInput({6, 0xF2});
    reader.join();
    EXPECT_EQ(got, Input(6, 0xF2)) << "a short report is zero-padded";

    std::thread blocked([&] { EXPECT_FALSE(m.mouse.Read(m.reader, got.data(), got.size())); });
    m.mouse.Unplug();
    blocked.join();
    EXPECT_FALSE(m.mouse.Read(m.reader, got.data(), got.size())) << "dead handle fails at once";
    EXPECT_FALSE(m.mouse.Read(HID_HANDLE_INVALID, got.data(), got.size()));
}

TEST(SimulatedMouseTest, UnplugHidesTheMouseNotifiesEachInterfaceAndKillsHandles) {
    OpenedMouse m;
    std::vector<std::pair<SimulatedMouse::Change, std::wstring>> notes;
    m.mouse.SetNotifier([&notes](SimulatedMouse::Change c, const std::wstring& p) { notes.emplace_back(c, p); });
    const int before = m.mouse.InterfaceCount();
    m.mouse.Unplug();
    m.mouse.Unplug();  // no second removal
    std::wstring path;
    EXPECT_FALSE(m.mouse.InterfacePath(before - 1, path));
    EXPECT_TRUE(m.mouse.InterfacePath(0, path)) << "other devices stay";
    EXPECT_FALSE(m.Send({7, 0x20, 0, 0}));
    EXPECT_FALSE(m.mouse.Click(1));
    ASSERT_EQ(notes.size(), 3u);
    for (const auto& n : notes) EXPECT_EQ(n.first, SimulatedMouse::Change::Removed);
    EXPECT_EQ(notes[1].second, m.mouse.MousePaths()[1]);

    m.mouse.Plug();
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[3].first, SimulatedMouse::Change::Arrived);
    EXPECT_FALSE(m.Send({7, 0x20, 0, 0})) << "an old handle stays dead after a replug";
    const HidHandle fresh = m.mouse.Open(m.mouse.WriteCollectionPath(), HidAccess::Write);
    ReportBytes r(SimulatedMouse::FEATURE_LENGTH, 0);
    r[0] = 7;
    EXPECT_TRUE(m.mouse.SetFeature(fresh, r.data(), r.size()));
}

struct ControlCase {
    const char* name;
    const char* line;
    std::vector<std::string> reply;
};

class ControlProtocolTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlProtocolTest, Replies) {
    OpenedMouse m;
    m.Send({7, 0x10, 6, 0x1F});
    m.Send({7, 0x09, 0, 0x90});
    EXPECT_EQ(HandleControlLine(m.mouse, GetParam().line), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ControlProtocolTest,
    ::testing::Values(ControlCase{"reports", "reports", {"07 10 06 1F", "07 09 00 90", "."}},
                      ControlCase{"reports_crlf", "reports\r", {"07 10 06 1F", "07 09 00 90", "."}},
                      ControlCase{"click", "click 6", {"."}},
                      ControlCase{"input", "input 06 f6 00", {"."}},
                      ControlCase{"clear", "clear", {"."}},
                      ControlCase{"click_zero", "click 0", {"ERR click takes one button number 1..8", "."}},
                      ControlCase{"click_nine", "click 9", {"ERR click takes one button number 1..8", "."}},
                      ControlCase{"click_none", "click", {"ERR click takes one button number 1..8", "."}},
                      ControlCase{"input_bad", "input 06 XG", {"ERR not a hexadecimal byte: XG", "."}},
                      ControlCase{"input_long", "input 106", {"ERR not a hexadecimal byte: 106", "."}},
                      ControlCase{"input_none", "input", {"ERR input takes hexadecimal bytes", "."}},
                      ControlCase{"empty", "", {"ERR empty command", "."}},
                      ControlCase{"unknown", "reboot now", {"ERR unknown command: reboot now", "."}},
                      ControlCase{"reports_extra", "reports all", {"ERR unknown command: reports all", "."}}),
    [](const ::testing::TestParamInfo<ControlCase>& p) { return std::string(p.param.name); });

TEST(ControlProtocolTest, CommandsActOnTheMouse) {
    OpenedMouse m;
    m.Send({7, 0x10, 6, 0x1F});
    HandleControlLine(m.mouse, "click 6");
    EXPECT_EQ(m.ReadOne(), Input(6, 0));
    HandleControlLine(m.mouse, "input 06 F9");
    EXPECT_EQ(m.ReadOne(), Input(6, 0xF9));
    HandleControlLine(m.mouse, "clear");
    EXPECT_EQ(HandleControlLine(m.mouse, "reports"), std::vector<std::string>{"."});
    HandleControlLine(m.mouse, "unplug");
    EXPECT_FALSE(m.mouse.Plugged());
    HandleControlLine(m.mouse, "plug");
    EXPECT_TRUE(m.mouse.Plugged());
}

}  // namespace
}  // namespace kdx
