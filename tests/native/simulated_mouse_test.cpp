/*
 * Checks the simulated mouse that stands in for the HID device: feature reports go in through one
 * handle, and clicks or injected input come out through another. A click reports something only
 * after a feature report has configured the mouse, and an unplug or reset kills the handles opened
 * before it, so most tests are sequences whose order matters. Tests of blocking reads run them on
 * a second thread and end them by a report, a cancel, an unplug or a close. The last part drives
 * the same mouse by text commands, checking first the replies and then the effects.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/simulated_mouse.h"
#include "device_fixture.h"

namespace kdx {
namespace {

using testing::Input;

// A plugged mouse with one handle on each vendor collection, input for reading and feature for
// writing. The handles are not closed at the end, and tests close or kill them on purpose.
struct OpenedMouse {
    SimulatedMouse mouse;
    HidHandle reader = HID_HANDLE_INVALID;
    HidHandle writer = HID_HANDLE_INVALID;
    OpenedMouse() {
        reader = mouse.Open(mouse.ReadCollectionPath(), HidAccess::Read);
        writer = mouse.Open(mouse.WriteCollectionPath(), HidAccess::Write);
    }
    // Pads the given bytes with zeros to the full feature length, since a shorter report is
    // refused. The head must not be longer than that length. Without a handle the report goes
    // through writer.
    bool Send(std::initializer_list<uint8_t> head, HidHandle through = HID_HANDLE_NONE) {
        ReportBytes r(SimulatedMouse::FEATURE_LENGTH, 0);
        std::copy(head.begin(), head.end(), r.begin());
        return mouse.SetFeature(through == HID_HANDLE_NONE ? writer : through, r.data(), r.size());
    }
    // Waits without a timeout, so call it only when a report is already queued for the handle. The
    // 0xEE filling makes bytes that Read left untouched differ from the zero padding a report
    // should have.
    ReportBytes ReadOne(HidHandle from = HID_HANDLE_NONE) {
        ReportBytes r(SimulatedMouse::INPUT_LENGTH, 0xEE);
        size_t got = 0;
        EXPECT_TRUE(mouse.Read(from == HID_HANDLE_NONE ? reader : from, r.data(), r.size(), got));
        EXPECT_EQ(got, SimulatedMouse::INPUT_LENGTH) << "every report at the collection's length";
        return r;
    }
    // Walks the indices from 0 to the first answer that is not an interface, as a program
    // searching for the device would.
    std::vector<std::wstring> Listed() {
        std::vector<std::wstring> paths;
        std::wstring path;
        for (int i = 0; mouse.InterfacePath(i, path) == HidIndex::Interface; ++i) paths.push_back(path);
        return paths;
    }
};

TEST(SimulatedMouseTest, BusListsOtherDevicesThenTheMouseCollections) {
    SimulatedMouse mouse;
    std::wstring path;
    int mouseInterfaces = 0;
    int i = 0;
    for (; mouse.InterfacePath(i, path) == HidIndex::Interface; ++i) {
        // A probe handle is enough for attributes and capabilities, so the search needs no read or
        // write access to devices that are not the mouse.
        const HidHandle probe = mouse.Open(path, HidAccess::Probe);
        ASSERT_TRUE(IsValidHandle(probe));
        uint16_t vid = 0, pid = 0;
        HidCaps caps;
        ASSERT_TRUE(mouse.GetAttributes(probe, vid, pid));
        ASSERT_TRUE(mouse.GetCaps(probe, caps));
        // The ids alone match all three collections of the mouse; the usage page tells them apart.
        // 0xFF00 carries the input reports and 0xFF01 the feature reports.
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
    // The loop left i at the first index past the end, so this asks one further: the end has to
    // stay the end.
    EXPECT_EQ(mouse.InterfacePath(i + 1, path), HidIndex::End) << "and nothing after the end";
    EXPECT_TRUE(mouse.Faults().empty());
}

TEST(SimulatedMouseTest, RecordsAcceptedFeatureReportsAndRefusesMalformedOnes) {
    OpenedMouse m;
    std::vector<std::string> logged;
    // The log gets one line for each accepted report, its first four bytes in hexadecimal. Refused
    // reports must not show up in it.
    m.mouse.SetReportLog([&logged](const std::string& line) { logged.push_back(line); });
    EXPECT_TRUE(m.Send({7, 0x10, 6, 0x1F}));
    // Short buffer, wrong report id, a handle of the input collection.
    ReportBytes shortReport = {7, 0x10, 1, 1};
    // The id and the handle are right here, so the length is the only reason to refuse. The next
    // two calls are wrong in one respect each as well.
    EXPECT_FALSE(m.mouse.SetFeature(m.writer, shortReport.data(), shortReport.size()));
    EXPECT_FALSE(m.Send({6, 0x10, 1, 1}));
    EXPECT_FALSE(m.Send({7, 0x10, 1, 1}, m.reader));
    // Refused as a mouse still waking up refuses, then taken again.
    m.mouse.RefuseFeatureReports(2);
    // The two refused reports end in 0 and the accepted one in 1, so the log below shows which of
    // the three was recorded.
    EXPECT_FALSE(m.Send({7, 0x11, 0, 0}));
    EXPECT_FALSE(m.Send({7, 0x11, 0, 0}));
    EXPECT_TRUE(m.Send({7, 0x11, 1, 0}));

    // Two of the seven reports were accepted. Refused ones are neither stored nor applied.
    ASSERT_EQ(m.mouse.FeatureReports().size(), 2u);
    EXPECT_EQ(logged, (std::vector<std::string>{"07 10 06 1F", "07 11 01 00"}));
    // The report 07 10 06 1F gave id 6 the function 0x1F, which can be read back by that id.
    EXPECT_EQ(m.mouse.DeviceFunctionOf(6), 0x1F);
    m.mouse.ClearReports();
    EXPECT_TRUE(m.mouse.FeatureReports().empty());
}

// Click returns whether a report was sent. After a configuration report the first click of any
// button sends the activation, with 0 in the second byte; later clicks send 0xF0 plus the button's
// id, and only for host-side buttons.
TEST(SimulatedMouseTest, ClickSendsActivationOnceThenTheButtonsOwnReport) {
    OpenedMouse m;
    EXPECT_FALSE(m.mouse.Click(6)) << "unconfigured button reports nothing";
    m.Send({7, 0x10, 6, 0x1F});   // button 6, id 6: host-side
    m.Send({7, 0x10, 9, 0x09});   // button 7, id 9: mouse-side
    EXPECT_TRUE(m.mouse.Click(1)) << "any click activates";
    EXPECT_EQ(m.ReadOne(), Input(6, 0));
    // Activation is spent, so button 6 now sends its own report: 0xF0 + 6 = 0xF6.
    EXPECT_TRUE(m.mouse.Click(6));
    EXPECT_EQ(m.ReadOne(), Input(6, 0xF6));
    // Three reasons for silence: button 7 is handled in the mouse, button 1 was never configured,
    // and there is no button 9. The last also shows that Click takes the button's number and not
    // its id, as 9 is the id of button 7.
    EXPECT_FALSE(m.mouse.Click(7));
    EXPECT_FALSE(m.mouse.Click(1));
    EXPECT_FALSE(m.mouse.Click(9));
    m.Send({7, 0x10, 9, 0x1F});  // a new push arms activation again
    EXPECT_TRUE(m.mouse.Click(7));
    EXPECT_EQ(m.ReadOne(), Input(6, 0));
    // Button 7 has id 9 and is host-side by now, so its report is 0xF0 + 9 = 0xF9.
    EXPECT_TRUE(m.mouse.Click(7));
    EXPECT_EQ(m.ReadOne(), Input(6, 0xF9));
}

// The class driver copies each report into the ring of every open read
// handle: two handles both read it, and a report that comes while none is
// open is lost.
TEST(SimulatedMouseTest, EveryReadHandleHasARingOfItsOwn) {
    OpenedMouse m;
    // The fixture's own reader has to go first, or its ring would keep the 0xF1 and count as
    // pending below.
    m.mouse.Close(m.reader);
    m.mouse.InjectInput(Input(6, 0xF1));  // nobody's
    const HidHandle a = m.mouse.Open(m.mouse.ReadCollectionPath(), HidAccess::Read);
    const HidHandle b = m.mouse.Open(m.mouse.ReadCollectionPath(), HidAccess::Read);
    m.mouse.InjectInput(Input(6, 0xF2));
    // The count runs over the rings of all open handles: one report in two rings makes 2.
    EXPECT_EQ(m.mouse.PendingInput(), 2u);
    EXPECT_EQ(m.ReadOne(a), Input(6, 0xF2));
    EXPECT_EQ(m.ReadOne(b), Input(6, 0xF2)) << "the same press, once per handle";

    // A full ring drops its oldest report.
    for (int i = 0; i < static_cast<int>(SimulatedMouse::INPUT_BUFFERS) + 3; ++i)
        m.mouse.InjectInput(Input(6, static_cast<uint8_t>(i)));
    // Both rings were empty, and three reports more than fit were injected, numbered from 0.
    // Reports 0, 1 and 2 are dropped, so the first one left is 3.
    EXPECT_EQ(m.ReadOne(a), Input(6, 3));
    m.mouse.Close(a);
    // This ring is still full. Closing a handle with unread reports is no fault as long as no read
    // is waiting on it.
    m.mouse.Close(b);
    EXPECT_TRUE(m.mouse.Faults().empty());
}

TEST(SimulatedMouseTest, AReadEndsWithAReportACancelOrTheMouseGoing) {
    OpenedMouse m;
    ReportBytes got(SimulatedMouse::INPUT_LENGTH, 0);
    size_t count = 0;
    // The report may come before or after the read begins. The handle is already open, so its ring
    // keeps the report either way.
    std::thread reader([&] { EXPECT_TRUE(m.mouse.Read(m.reader, got.data(), got.size(), count)); });
    m.mouse.InjectInput({6, 0xF2});
    reader.join();
    EXPECT_EQ(got, Input(6, 0xF2)) << "a short report is zero-padded";

    // Nothing but a cancel ends this one; the ring is left as it is.
    std::atomic<bool> ended{false};
    std::thread waiting([&] {
        EXPECT_FALSE(m.mouse.Read(m.reader, got.data(), got.size(), count));
        ended = true;
    });
    // Long enough for a read that ends by itself to show. A cancel that came before the read would
    // end it too, because a cancelled handle refuses later reads.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(ended) << "no timeout, no spurious end";
    m.mouse.CancelRead(m.reader);
    waiting.join();
    m.mouse.InjectInput(Input(6, 0xF3));
    EXPECT_FALSE(m.mouse.Read(m.reader, got.data(), got.size(), count)) << "a cancelled handle reads no more";
    // The report still went into the cancelled handle's ring and stays there, as a refused read
    // takes nothing out.
    EXPECT_EQ(m.mouse.PendingInput(), 1u);

    // Opened after the last report, so its ring is empty and the read has to wait until the unplug
    // ends it.
    const HidHandle fresh = m.mouse.Open(m.mouse.ReadCollectionPath(), HidAccess::Read);
    std::thread blocked([&] { EXPECT_FALSE(m.mouse.Read(fresh, got.data(), got.size(), count)); });
    m.mouse.Unplug();
    blocked.join();
    EXPECT_FALSE(m.mouse.Read(fresh, got.data(), got.size(), count)) << "dead handle fails at once";
    EXPECT_FALSE(m.mouse.Read(HID_HANDLE_INVALID, got.data(), got.size(), count));
    ReportBytes small(4, 0);
    // Plugged in again with a new handle, so that the short buffer is the reason for the failure
    // and not a dead handle.
    m.mouse.Plug();
    const HidHandle again = m.mouse.Open(m.mouse.ReadCollectionPath(), HidAccess::Read);
    EXPECT_FALSE(m.mouse.Read(again, small.data(), small.size(), count)) << "a buffer shorter than the report";
    const HidHandle probe = m.mouse.Open(m.mouse.ReadCollectionPath(), HidAccess::Probe);
    EXPECT_FALSE(m.mouse.Read(probe, got.data(), got.size(), count)) << "no read without read access";
}

// Windows blocks a CloseHandle while another thread's synchronous read of
// that handle waits; what a program must never do is recorded.
TEST(SimulatedMouseTest, ClosingAHandleAnotherThreadReadsOrOneNotOpenIsAFault) {
    OpenedMouse m;
    std::thread reader([&] {
        ReportBytes r(SimulatedMouse::INPUT_LENGTH, 0);
        size_t got = 0;
        EXPECT_FALSE(m.mouse.Read(m.reader, r.data(), r.size(), got)) << "failed so that the test goes on";
    });
    while (m.mouse.OpenHandles().empty() || m.mouse.PendingInput() != 0) std::this_thread::yield();
    // The fault is recorded only when a read is waiting at the moment of the close, so the thread
    // gets time to enter Read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The close also makes the waiting read fail; without that the join would never return.
    m.mouse.Close(m.reader);
    reader.join();
    // The first close of the writer is proper and the second is not. With the reader's close that
    // makes two faults out of three closes.
    m.mouse.Close(m.writer);
    m.mouse.Close(m.writer);
    const std::vector<std::string> faults = m.mouse.Faults();
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("while a read of another thread waited"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("not open"), std::string::npos) << faults[1];
}

// While the feature collection is held, a Write open fails but FeatureOnly still works and is
// enough to send reports. That is the way in when another program has the collection.
TEST(SimulatedMouseTest, AHeldFeatureCollectionRefusesAReadWriteOpenOnly) {
    SimulatedMouse mouse;
    mouse.HoldFeatureCollection(true);
    EXPECT_EQ(mouse.Open(mouse.WriteCollectionPath(), HidAccess::Write), HID_HANDLE_INVALID);
    const HidHandle featureOnly = mouse.Open(mouse.WriteCollectionPath(), HidAccess::FeatureOnly);
    ASSERT_TRUE(IsValidHandle(featureOnly));
    EXPECT_TRUE(IsValidHandle(mouse.Open(mouse.WriteCollectionPath(), HidAccess::Probe)));
    EXPECT_TRUE(IsValidHandle(mouse.Open(mouse.ReadCollectionPath(), HidAccess::Read))) << "the other is not held";
    ReportBytes r(SimulatedMouse::FEATURE_LENGTH, 0);
    r[0] = 7;
    EXPECT_TRUE(mouse.SetFeature(featureOnly, r.data(), r.size()));
    // The feature-only handle is still open here, so it does not stand in the way of a Write open.
    mouse.HoldFeatureCollection(false);
    EXPECT_TRUE(IsValidHandle(mouse.Open(mouse.WriteCollectionPath(), HidAccess::Write)));
}

TEST(SimulatedMouseTest, HalfSecondAndCrowdedBuses) {
    OpenedMouse m;
    std::vector<std::pair<SimulatedMouse::Change, std::wstring>> notes;
    m.mouse.SetNotifier([&notes](SimulatedMouse::Change c, const std::wstring& p) { notes.emplace_back(c, p); });
    const std::wstring write = m.mouse.WriteCollectionPath();

    // Only the feature collection leaves: one removal is notified, and 5 of the 6 interfaces
    // remain.
    m.mouse.SetHalf(true);
    EXPECT_EQ(notes, (decltype(notes){{SimulatedMouse::Change::Removed, write}}));
    EXPECT_EQ(m.Listed().size(), 5u);
    EXPECT_FALSE(m.Send({7, 0x20, 0, 0})) << "its handle went with it";
    m.mouse.SetHalf(false);
    EXPECT_EQ(notes.back(), std::make_pair(SimulatedMouse::Change::Arrived, write));

    m.mouse.Crowd(150);
    const std::vector<std::wstring> crowded = m.Listed();
    // 3 other devices, 150 more and the mouse's 3 make 156. The others take indices 0 to 152, so
    // the mouse starts at 153.
    ASSERT_EQ(crowded.size(), 156u);
    EXPECT_EQ(crowded[153], m.mouse.MousePaths()[0]) << "the others come first";

    // The second mouse's collections sit between the first's: first's input,
    // second's pointer, feature, input, then the first's feature collection.
    notes.clear();
    m.mouse.AddSecondMouse();
    EXPECT_EQ(notes.size(), 3u);
    const std::vector<std::wstring> listed = m.Listed();
    // 156 and the second mouse's 3. Indices 153 and 154 are the first mouse's, 155 to 157 the
    // second's, and 158 is the first's feature collection, so neighbours in the list need not
    // belong to one mouse.
    ASSERT_EQ(listed.size(), 159u);
    EXPECT_EQ(listed[154], m.mouse.ReadCollectionPath(1));
    EXPECT_EQ(listed[156], m.mouse.WriteCollectionPath(2));
    EXPECT_EQ(listed[157], m.mouse.ReadCollectionPath(2));
    EXPECT_EQ(listed[158], m.mouse.WriteCollectionPath(1));
    const HidHandle second = m.mouse.Open(m.mouse.WriteCollectionPath(2), HidAccess::Write);
    // The handle decides which mouse gets the report. The first has none, as the one sent while it
    // was half was refused.
    EXPECT_TRUE(m.Send({7, 0x11, 1, 0}, second));
    EXPECT_TRUE(m.mouse.FeatureReports(1).empty());
    EXPECT_EQ(m.mouse.FeatureReports(2).size(), 1u);
    EXPECT_EQ(m.mouse.MouseOf(second), 2);
    m.mouse.Unplug(2);
    EXPECT_TRUE(m.mouse.Plugged(1));
    EXPECT_EQ(m.Listed().size(), 156u);
}

TEST(SimulatedMouseTest, UnplugHidesTheMouseNotifiesEachInterfaceAndKillsHandles) {
    OpenedMouse m;
    std::vector<std::pair<SimulatedMouse::Change, std::wstring>> notes;
    m.mouse.SetNotifier([&notes](SimulatedMouse::Change c, const std::wstring& p) { notes.emplace_back(c, p); });
    const int before = m.mouse.InterfaceCount();
    m.mouse.Unplug();
    m.mouse.Unplug();  // no second removal
    std::wstring path;
    // This index held the last interface before the unplug. The mouse's collections came last, so
    // the list now ends earlier.
    EXPECT_EQ(m.mouse.InterfacePath(before - 1, path), HidIndex::End);
    EXPECT_EQ(m.mouse.InterfacePath(0, path), HidIndex::Interface) << "other devices stay";
    EXPECT_FALSE(m.Send({7, 0x20, 0, 0}));
    EXPECT_FALSE(m.mouse.Click(1));
    // Three removals from two unplugs, one for each collection, in the order of MousePaths.
    ASSERT_EQ(notes.size(), 3u);
    for (const auto& n : notes) EXPECT_EQ(n.first, SimulatedMouse::Change::Removed);
    EXPECT_EQ(notes[1].second, m.mouse.MousePaths()[1]);

    m.mouse.Plug();
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[3].first, SimulatedMouse::Change::Arrived);
    // The writer was opened before the unplug. A program has to open the collection again after
    // each arrival.
    EXPECT_FALSE(m.Send({7, 0x20, 0, 0})) << "an old handle stays dead after a replug";
    const HidHandle fresh = m.mouse.Open(m.mouse.WriteCollectionPath(), HidAccess::Write);
    EXPECT_TRUE(m.Send({7, 0x20, 0, 0}, fresh));

    // A reset nobody is told of kills the handles just the same.
    m.mouse.ResetSilently();
    EXPECT_EQ(notes.size(), 6u);
    EXPECT_FALSE(m.Send({7, 0x20, 0, 0}, fresh));
}

// One command line and its full reply. The name becomes part of the test's name, so it has to be
// unique and made of letters, digits and underscores.
struct ControlCase {
    const char* name;
    const char* line;
    // The last line is a single dot in each case, after an error too, so a client knows where the
    // reply ends.
    std::vector<std::string> reply;
};

class ControlProtocolTest : public ::testing::TestWithParam<ControlCase> {};

// Each case gets a mouse of its own with two reports recorded and two handles open, which is what
// the replies to "reports" and "handles" list.
TEST_P(ControlProtocolTest, Replies) {
    OpenedMouse m;
    m.Send({7, 0x10, 6, 0x1F});
    m.Send({7, 0x09, 0, 0x90});
    EXPECT_EQ(HandleControlLine(m.mouse, GetParam().line), GetParam().reply);
}

// One message for a bad button and for a bad mouse number; the cases with 0, 9, no number and
// mouse 3 share it.
const std::string kClickUsage = "ERR click takes one button number 1..8 and a mouse 1 or 2";

// A trailing CR is ignored and hexadecimal digits may be small or capital. Addressing the second
// mouse while there is none is no error: "click 6 2" and "unplug 2" reply with the dot alone.
// Extra words make a known command unknown, as in "reports all".
INSTANTIATE_TEST_SUITE_P(
    Lines, ControlProtocolTest,
    ::testing::Values(ControlCase{"reports", "reports", {"07 10 06 1F", "07 09 00 90", "."}},
                      ControlCase{"reports_crlf", "reports\r", {"07 10 06 1F", "07 09 00 90", "."}},
                      ControlCase{"reports_of_the_second", "reports 2", {"."}},
                      ControlCase{"click", "click 6", {"."}},
                      ControlCase{"click_second", "click 6 2", {"."}},
                      ControlCase{"input", "input 06 f6 00", {"."}},
                      ControlCase{"clear", "clear", {"."}},
                      ControlCase{"click_zero", "click 0", {kClickUsage, "."}},
                      ControlCase{"click_nine", "click 9", {kClickUsage, "."}},
                      ControlCase{"click_none", "click", {kClickUsage, "."}},
                      ControlCase{"click_third_mouse", "click 6 3", {kClickUsage, "."}},
                      ControlCase{"input_bad", "input 06 XG", {"ERR not a hexadecimal byte: XG", "."}},
                      ControlCase{"input_long", "input 106", {"ERR not a hexadecimal byte: 106", "."}},
                      ControlCase{"input_none", "input", {"ERR input takes hexadecimal bytes", "."}},
                      ControlCase{"hold", "hold-feature", {"."}},
                      ControlCase{"hold_off", "hold-feature off", {"."}},
                      ControlCase{"hold_what", "hold-feature on", {"ERR unknown command: hold-feature on", "."}},
                      ControlCase{"half", "half", {"."}},
                      ControlCase{"whole", "whole", {"."}},
                      ControlCase{"crowd", "crowd 150", {"."}},
                      ControlCase{"crowd_zero", "crowd 0", {"ERR crowd takes a count 1..1000", "."}},
                      ControlCase{"crowd_many", "crowd 5000", {"ERR crowd takes a count 1..1000", "."}},
                      ControlCase{"refuse", "refuse 1", {"."}},
                      ControlCase{"refuse_sign", "refuse -1", {"ERR refuse takes a count 1..1000", "."}},
                      ControlCase{"second", "second", {"."}},
                      ControlCase{"handles", "handles", {"mouse1 FF00 read", "mouse1 FF01 write", "2 open", "."}},
                      ControlCase{"faults", "faults", {"."}},
                      ControlCase{"unplug_second", "unplug 2", {"."}},
                      ControlCase{"empty", "", {"ERR empty command", "."}},
                      ControlCase{"unknown", "reboot now", {"ERR unknown command: reboot now", "."}},
                      ControlCase{"reports_extra", "reports all", {"ERR unknown command: reports all", "."}}),
    [](const ::testing::TestParamInfo<ControlCase>& p) { return std::string(p.param.name); });

// One mouse goes through all the commands, and their effects add up from line to line, so moving a
// step changes the numbers checked after it.
TEST(ControlProtocolTest, CommandsActOnTheMouse) {
    OpenedMouse m;
    m.Send({7, 0x10, 6, 0x1F});
    HandleControlLine(m.mouse, "click 6");
    // Button 6 is configured, but this is the first click since then, so the activation comes and
    // not 0xF6.
    EXPECT_EQ(m.ReadOne(), Input(6, 0));
    HandleControlLine(m.mouse, "input 06 F9");
    EXPECT_EQ(m.ReadOne(), Input(6, 0xF9));
    HandleControlLine(m.mouse, "clear");
    EXPECT_EQ(HandleControlLine(m.mouse, "reports"), std::vector<std::string>{"."});
    HandleControlLine(m.mouse, "refuse 1");
    EXPECT_FALSE(m.Send({7, 0x11, 0, 0}));
    EXPECT_TRUE(m.Send({7, 0x11, 0, 0}));
    HandleControlLine(m.mouse, "hold-feature");
    EXPECT_EQ(m.mouse.Open(m.mouse.WriteCollectionPath(), HidAccess::Write), HID_HANDLE_INVALID);
    HandleControlLine(m.mouse, "half");
    EXPECT_EQ(m.Listed().size(), 5u);
    HandleControlLine(m.mouse, "crowd 2");
    // 6 interfaces less the feature collection gives 5, and 2 more devices give 7: crowding does
    // not bring the missing half back.
    EXPECT_EQ(m.Listed().size(), 7u);
    HandleControlLine(m.mouse, "second");
    HandleControlLine(m.mouse, "click 1 2");  // the second mouse has no configuration
    // The reports of the earlier commands were both read, so anything pending here would come from
    // this click.
    EXPECT_EQ(m.mouse.PendingInput(), 0u);
    HandleControlLine(m.mouse, "unplug 2");
    EXPECT_FALSE(m.mouse.Plugged(2));
    // Without a number the command means the first mouse, as Plugged() does.
    HandleControlLine(m.mouse, "unplug");
    EXPECT_FALSE(m.mouse.Plugged());
    HandleControlLine(m.mouse, "plug");
    EXPECT_TRUE(m.mouse.Plugged());
}

}  // namespace
}  // namespace kdx
