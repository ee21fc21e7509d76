// kdxctl's device verbs (devices, apply, dpi, watch) against the simulated
// mouse and against hidraw over a fake sysfs tree, through the bus they lend.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "device/simulated_mouse.h"
#include "device_session.h"
#include "fakes/fake_hidraw.h"
#include "kdxctl_runner.h"

namespace kdx {
namespace {

using fakes::Bytes;
using testing_ctl::RunCtl;

// The bytes come back unchanged, line ends included, so two calls can show that a file was not
// touched. A file that cannot be opened gives an empty string, the same as an empty file.
std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The ten-report lines of `kdxctl reports` as the mouse receives them: each
// zero-padded to the feature length.
std::vector<Bytes> AsReceived(const std::string& lines, size_t length) {
    // Byte i of a line is the two hex digits at column 3 * i: in "07 09 01 A3" byte 3 starts at
    // column 9 and gives 0xA3. Four bytes come from the text and the rest stay zero, so length
    // must be at least 4. A line that lacks one of the four makes substr or stoul throw, which
    // fails the test.
    std::vector<Bytes> reports;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        Bytes r(length, 0);
        for (size_t i = 0; i < 4; ++i) r[i] = static_cast<uint8_t>(std::stoul(line.substr(i * 3, 2), nullptr, 16));
        reports.push_back(r);
    }
    return reports;
}

// Gives each test its own directory with a config.ini that holds profiles 1 and 3, and undoes
// kdxctl's process-wide settings afterwards. The two profiles differ in buttons, wheel and
// lighting, so a verb that takes the wrong one gives itself away.
class DeviceVerbsTest : public ::testing::Test {
protected:
    // The directory is named after the running test, so tests of this fixture share no files.
    // KDX_TEST_TMP goes before the system's temporary directory. The config is written through a
    // temporary stream that closes at the end of its statement, so the file is complete before the
    // test body starts.
    DeviceVerbsTest() {
        const char* base = std::getenv("KDX_TEST_TMP");
        dir = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
              ("device_verbs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that crashed never reached the destructor, so its leftovers are cleared here.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        config = (dir / "config.ini").string();
        // Profile 3 is current: buttons 2 and 4 hold the withdrawn 19, button
        // 3 starts the calculator, button 5 holds 20 (no report), button 6 is
        // DPI up.
        std::ofstream(config, std::ios::binary)
            << "[Init]\r\nCurConfig=3\r\n"
               "[Config1]\r\nK1=1\r\nK2=2\r\nK3=3\r\nK4=5\r\nK5=4\r\nK6=6\r\nK7=13\r\nK8=11\r\nDPI_LEVEL=0\r\n"
               "WHEEL_STATUS=0\r\nDPI_SET1=1\r\nDPI_SET2=2\r\nDPI_SET3=4\r\nDPI_SET4=0\r\nDPI_SET_EN1=1\r\n"
               "DPI_SET_EN2=1\r\nDPI_SET_EN3=1\r\nDPI_SET_EN4=1\r\nLED_STATUS=0\r\n"
               "[Config3]\r\nK1=1\r\nK2=19\r\nK3=38\r\nK4=19\r\nK5=20\r\nK6=17\r\nK7=13\r\nK8=43\r\nDPI_LEVEL=2\r\n"
               "WHEEL_STATUS=1\r\nDPI_SET1=1\r\nDPI_SET2=2\r\nDPI_SET3=4\r\nDPI_SET4=0\r\nDPI_SET_EN1=1\r\n"
               "DPI_SET_EN2=1\r\nDPI_SET_EN3=1\r\nDPI_SET_EN4=1\r\nLED_STATUS=3\r\n";
    }
    // The bus and the watch limit belong to kdxctl, not to the fixture, and would carry over into
    // the next test. The lent bus is a local of the test body and is already destroyed at this
    // point, so the pointer to it has to be dropped.
    ~DeviceVerbsTest() override {
        ctl::LendBus(nullptr);
        ctl::SetWatchLimit(-1);
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::string config;
};

// Runs apply and reports on the same profile and compares output, warnings and the bytes that
// reached the mouse. The empty string stands for no profile argument, which must select CurConfig,
// here 3.
TEST_F(DeviceVerbsTest, ApplySendsExactlyWhatReportsPrints) {
    for (const char* profile : {"1", "3", ""}) {
        SCOPED_TRACE(profile);
        const std::string before = FileText(config);
        SimulatedMouse mouse;
        ctl::LendBus(&mouse);
        std::vector<std::string> apply = {"apply", "--config", config};
        if (*profile) apply.push_back(profile);
        const testing_ctl::CtlResult sent = RunCtl(apply);
        // The reports verb is given 3 outright where apply had to find it in the file, so the
        // comparison also checks that lookup.
        const testing_ctl::CtlResult expected = RunCtl({"reports", "--config", config, *profile ? profile : "3"});

        EXPECT_EQ(sent.code, 0) << sent.err;
        EXPECT_EQ(sent.out, expected.out);
        EXPECT_EQ(sent.err, expected.err) << "the same warning for the withdrawn code";
        // Read after both verbs have run, so the equality also fails if reports sent something to
        // the mouse itself.
        EXPECT_EQ(mouse.FeatureReports(), AsReceived(expected.out, SimulatedMouse::FEATURE_LENGTH));
        EXPECT_EQ(FileText(config), before) << "apply writes nothing";
    }
}

TEST_F(DeviceVerbsTest, ApplyAndDpiThroughHidraw) {
    fakes::FakeSysfs sysfs;
    fakes::FakeHidrawNodes nodes;
    // A foreign device that refuses to open comes first; apply has to pass it by instead of
    // failing on it.
    sysfs.AddNode(nodes, 0, 0x046D, 0xC31C, fakes::kKeyboardDescriptor, EACCES);
    sysfs.AddKorvix(nodes, 1);
    HidrawBus bus(nodes, sysfs.Root());
    ctl::LendBus(&bus);

    const testing_ctl::CtlResult sent = RunCtl({"apply", "--config", config, "1"});
    EXPECT_EQ(sent.code, 0) << sent.err;
    // Nine bytes is the feature length of the vendor collection, as the devices verb lists it.
    const std::vector<Bytes> want = AsReceived(RunCtl({"reports", "--config", config, "1"}).out, 9);
    ASSERT_EQ(want.size(), 10u);
    // The sizes are asserted before the loop, which indexes both vectors by the same i.
    ASSERT_EQ(nodes.features.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(nodes.features[i].node, "/dev/hidraw2");
        EXPECT_EQ(nodes.features[i].bytes, want[i]) << i;
    }
    EXPECT_EQ(nodes.OpenCount(), 0u) << "every node closed again";

    // Level 2 of profile 3 (current): DPI code 2, lighting 3.
    nodes.features.clear();
    // The level on the command line counts from 1 and the report's third byte from 0, so "2" goes
    // out as 01. The features recorded for apply were cleared just before, so the count of one
    // below belongs to dpi alone.
    const testing_ctl::CtlResult dpi = RunCtl({"dpi", "--config", config, "2"});
    EXPECT_EQ(dpi.code, 0) << dpi.err;
    EXPECT_EQ(dpi.out, "07 09 01 A3\n");
    ASSERT_EQ(nodes.features.size(), 1u);
    EXPECT_EQ(nodes.features[0].bytes, (Bytes{7, 9, 1, 0xA3, 0, 0, 0, 0, 0}));
}

// The first mouse's pointer node is closed to the user: none of kdxctl's
// business, so it is listed all the same and never opened; the vendor nodes
// are tried as apply and watch open them.
TEST_F(DeviceVerbsTest, DevicesListsEveryCollectionOfEveryKorvix) {
    // Node 0 is a keyboard, nodes 1 and 2 are the first mouse, and AddKorvix places the second on
    // 3 and 4. The keyboard must appear neither in the listing nor among the opens.
    fakes::FakeSysfs sysfs;
    fakes::FakeHidrawNodes nodes;
    sysfs.AddNode(nodes, 0, 0x046D, 0xC31C, fakes::kKeyboardDescriptor, EACCES);
    sysfs.AddNode(nodes, 1, 0x18F8, 0x0F99, fakes::kKorvixPointerDescriptor, EACCES);
    sysfs.AddNode(nodes, 2, 0x18F8, 0x0F99, fakes::kKorvixVendorDescriptor);
    sysfs.AddKorvix(nodes, 3);
    HidrawBus bus(nodes, sysfs.Root());
    ctl::LendBus(&bus);

    const testing_ctl::CtlResult r = RunCtl({"devices"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string mouse =
        "  usage page 0x0001 usage 0x0002  input 8 output 0 feature 0\n";
    const std::string input =
        "  usage page 0xFF00 usage 0x0001  input 9 output 0 feature 0  input collection (button events come from "
        "here)\n";
    const std::string feature =
        "  usage page 0xFF01 usage 0x0001  input 0 output 0 feature 9  feature collection (the profile goes here)\n";
    // The vendor node holds two collections in one descriptor, hence two lines, told apart by #1
    // and #2.
    EXPECT_EQ(r.out, "/dev/hidraw1" + mouse + "/dev/hidraw2#1" + input + "/dev/hidraw2#2" + feature +
                         "/dev/hidraw3" + mouse + "/dev/hidraw4#1" + input + "/dev/hidraw4#2" + feature);
    EXPECT_EQ(r.err, "");
    // Two opens per vendor node: read for its input collection, read and write for its feature
    // collection. The pointer nodes 1 and 3 are absent, although the listing has them.
    EXPECT_EQ(nodes.opens,
              (std::vector<std::string>{"/dev/hidraw2 r", "/dev/hidraw2 rw", "/dev/hidraw4 r", "/dev/hidraw4 rw"}));
    EXPECT_EQ(nodes.OpenCount(), 0u);
    EXPECT_EQ(RunCtl({"devices", "extra"}).code, 2);
}

// Each case builds its own device tree, runs one verb and looks for every text of said in the
// error output. All of them exit with 1, since the arguments themselves are well formed.
TEST_F(DeviceVerbsTest, ErrorsSayWhatToDo) {
    struct Case {
        const char* name;
        int korvixOpenError;  // -1: no KORVIX3 at all
        // When false the mouse has just its pointer node, so it is found but offers neither
        // collection.
        bool vendorNode;
        std::vector<std::string> args;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"no mouse: devices", -1, true, {"devices"}, {"no KORVIX3 found"}},
        {"no mouse: apply", -1, true, {"apply", "--config", config}, {"kdxctl apply: no KORVIX3 found"}},
        {"no mouse: watch", -1, true, {"watch", "--config", config}, {"kdxctl watch: no KORVIX3 found"}},
        {"no permission: devices", EACCES, true, {"devices"},
         {"no permission to open /dev/hidraw6", "70-korvix3.rules", "udevadm trigger"}},
        {"no permission: apply", EACCES, true, {"apply", "--config", config, "1"},
         {"kdxctl apply: no permission to open /dev/hidraw6", "70-korvix3.rules"}},
        {"no permission: dpi", EPERM, true, {"dpi", "--config", config, "1"}, {"no permission to open /dev/hidraw6"}},
        {"other open failure", EBUSY, true, {"watch", "--config", config}, {"cannot open /dev/hidraw6"}},
        {"no feature collection", 0, false, {"apply", "--config", config},
         {"has no feature collection (usage page 0xFF01", "/dev/hidraw5 usage page 0x0001 usage 0x0002"}},
        {"no input collection", 0, false, {"watch"}, {"has no input collection (usage page 0xFF00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakeSysfs sysfs;
        fakes::FakeHidrawNodes nodes;
        sysfs.AddNode(nodes, 0, 0x046D, 0xC31C, fakes::kKeyboardDescriptor, EACCES);
        if (c.korvixOpenError >= 0) {
            // The pointer node gets the same open error as the vendor node, yet the expected
            // messages name /dev/hidraw6: the refusal that counts is the vendor node's. An error
            // of 0 lets the open succeed.
            sysfs.AddNode(nodes, 5, 0x18F8, 0x0F99, fakes::kKorvixPointerDescriptor, c.korvixOpenError);
            if (c.vendorNode)
                sysfs.AddNode(nodes, 6, 0x18F8, 0x0F99, fakes::kKorvixVendorDescriptor, c.korvixOpenError);
        }
        HidrawBus bus(nodes, sysfs.Root());
        ctl::LendBus(&bus);
        const testing_ctl::CtlResult r = RunCtl(c.args);
        EXPECT_EQ(r.code, 1);
        for (const std::string& text : c.said) EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
        EXPECT_TRUE(nodes.features.empty());
    }
}

// Exit code 2 means the command line has the wrong shape: an unknown option, a missing value, too
// few or too many arguments. Code 1 means the shape is right but a value or file cannot be used,
// such as profile 8 or DPI level 5, where 1 to 4 exist.
TEST_F(DeviceVerbsTest, BadArguments) {
    SimulatedMouse mouse;
    ctl::LendBus(&mouse);
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {{"apply", "1", "2"}, 2},
        {{"apply", "--config"}, 2},
        {{"apply", "--force"}, 2},
        {{"apply", "--config", config, "8"}, 1},
        {{"apply", "--config", config, "x"}, 1},
        {{"apply", "--config", (dir / "absent.ini").string()}, 1},
        {{"dpi", "--config", config}, 2},
        {{"dpi", "--config", config, "1", "2"}, 2},
        {{"dpi", "--config", config, "0"}, 1},
        {{"dpi", "--config", config, "5"}, 1},
        {{"dpi", "--config", (dir / "absent.ini").string(), "1"}, 1},
        {{"watch", "now"}, 2},
        {{"watch", "--config"}, 2},
        {{"watch", "--config", (dir / "absent.ini").string()}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const testing_ctl::CtlResult r = RunCtl(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
    // One mouse serves all the cases, so this single check covers them together.
    EXPECT_TRUE(mouse.FeatureReports().empty());

    // A CurConfig that names no profile must be named on the command line.
    const std::string odd = (dir / "odd.ini").string();
    std::ofstream(odd, std::ios::binary) << "[Init]\r\nCurConfig=9\r\n";
    const testing_ctl::CtlResult r = RunCtl({"apply", "--config", odd});
    EXPECT_EQ(r.code, 1);
    // The message has to name the key, as that is the value the user must correct or override.
    EXPECT_NE(r.err.find("CurConfig"), std::string::npos);
}

TEST_F(DeviceVerbsTest, WatchDecodesEachInputReport) {
    SimulatedMouse mouse;
    ctl::LendBus(&mouse);
    // The low half of the second byte is a button id, which is not always the button's number. For
    // example 0xF7 is id 7, which is button 8; K8 of the current profile 3 is 43, and that prints
    // as macro 3.
    const Bytes script[] = {
        {6, 0, 0, 0, 0, 0, 0, 0, 0},       // activation
        {6, 0xF3, 0, 0, 0, 0, 0, 0, 0},    // button 3: calculator
        {6, 0xF6, 0, 0, 0, 0, 0, 0, 0},    // button 6 (id 6): DPI up
        {6, 0xF9, 1, 2, 3, 4, 5, 6, 7},    // button 7 (id 9): 13, the mouse's own
        {6, 0xF7, 0, 0, 0, 0, 0, 0, 0},    // button 8 (id 7): macro 3
        {6, 0xF8, 0, 0, 0, 0, 0, 0, 0},    // id 8: no button
        {5, 0, 0, 0, 0, 0, 0, 0, 0},       // byte 1 = 0 but not report 6
    };
    // Reports reach a handle only once it is open, as the class driver does.
    auto readHandleOpen = [&mouse] {
        for (const SimulatedMouse::HandleInfo& h : mouse.OpenHandles())
            if (h.access == HidAccess::Read) return true;
        return false;
    };
    // RunCtl blocks until the watch ends, so the presses come from a second thread that waits for
    // the read handle; a report injected earlier would be lost.
    std::thread presses([&] {
        while (!readHandleOpen()) std::this_thread::yield();
        for (const Bytes& r : script) mouse.InjectInput(r);
    });
    // Equal to the number of reports in the script. With a higher limit the watch would go on
    // waiting for a report that does not come.
    ctl::SetWatchLimit(7);
    const testing_ctl::CtlResult r = RunCtl({"watch", "--config", config});
    presses.join();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "06 00 00 00 00 00 00 00 00  activation (the driver starts)\n"
              "06 F3 00 00 00 00 00 00 00  button 3, code 38: start calc.exe\n"
              "06 F6 00 00 00 00 00 00 00  button 6, code 17: DPI up\n"
              "06 F9 01 02 03 04 05 06 07  button 7, code 13: nothing on the host\n"
              "06 F7 00 00 00 00 00 00 00  button 8, code 43: play macro 3 of Macro.dat\n"
              "06 F8 00 00 00 00 00 00 00  no button\n"
              "05 00 00 00 00 00 00 00 00  no button\n");
    EXPECT_NE(r.err.find("Ctrl+C"), std::string::npos);

    // Without a file here the buttons come without their functions; a mouse
    // that stops answering ends the watch with an error.
    ctl::SetWatchLimit(-1);
    std::thread unplug([&] {
        while (!readHandleOpen()) std::this_thread::yield();
        // Two bytes are enough, as the expected line shows the report padded to nine. The queue
        // has to run empty before Unplug, or the mouse could be gone before the watch has read the
        // press.
        mouse.InjectInput({6, 0xF2});
        while (mouse.PendingInput() != 0) std::this_thread::yield();
        mouse.Unplug();
    });
    const testing_ctl::CtlResult gone = RunCtl({"watch"});
    unplug.join();
    EXPECT_EQ(gone.code, 1);
    EXPECT_EQ(gone.out, "06 F2 00 00 00 00 00 00 00  button 2\n");
    EXPECT_NE(gone.err.find("unplugged"), std::string::npos);
}

// Ids 1 to 3 read keyFunction[0] to [2]. The last report has no second byte at all and is
// described like one whose second byte is 0.
TEST(DescribeInputReport, DpiActionsAndShortReports) {
    ProfileSettings s;
    s.keyFunction[0] = 18;
    s.keyFunction[1] = 6;
    s.keyFunction[2] = 40;
    const uint8_t down[] = {6, 0xF1};
    const uint8_t cycle[] = {6, 0xF2};
    const uint8_t next[] = {6, 0xF3};
    const uint8_t shortReport[] = {6};
    EXPECT_EQ(ctl::DescribeInputReport(down, 2, &s), "button 1, code 18: DPI down");
    EXPECT_EQ(ctl::DescribeInputReport(cycle, 2, &s), "button 2, code 6: DPI cycle");
    EXPECT_EQ(ctl::DescribeInputReport(next, 2, &s), "button 3, code 40: next profile");
    EXPECT_EQ(ctl::DescribeInputReport(shortReport, 1, &s), "activation (the driver starts)");
}

}  // namespace
}  // namespace kdx
