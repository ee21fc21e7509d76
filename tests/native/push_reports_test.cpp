/*
 * Pushes mouse profiles to a simulated device and checks the reports that arrive, along with the
 * activation state, the blink thread, the saved ini values and the messages posted to the user. A
 * DeviceWorld holds the program and its fake mouse, threads, files and window; a test starts it
 * with a profile, calls ApplyConfiguration and reads the effects back from those fakes. The
 * profiles are the factory one or variants that differ in a few button codes or settings. The
 * builders of single reports are tested on their own too, and the list from PushReports is
 * compared with what a push really sends.
 */
#include <gtest/gtest.h>

#include "base/save_failure.h"
#include "config/config_store.h"
#include "device/push.h"
#include "device_fixture.h"

namespace kdx {
namespace {

using testing::DeviceWorld;
using Lines = std::vector<std::string>;

// Eight button reports, then the wheel report (07 11) and the one for DPI level and light (07 09).
// The third byte of a button report is not always the button's number: button 5 goes out as 04.
// Tests compare the whole list or index into it, so the order counts.
const Lines kFactoryPush = {"07 10 01 01", "07 10 02 02", "07 10 03 03", "07 10 05 05", "07 10 04 04",
                            "07 10 06 1F", "07 10 09 09", "07 10 07 07", "07 11 00 00", "07 09 00 90"};

// Starts from the factory profile, gives each button code 1, which needs nothing from the host,
// and then applies the given pairs. Buttons count from 1 while keyFunction counts from 0, so {3,
// 38} sets keyFunction[2]. A button outside 1 to BUTTON_COUNT would write past the array.
ProfileSettings WithCodes(std::initializer_list<std::pair<int, int32_t>> buttonCodes) {
    ProfileSettings s = FactoryProfile1();
    for (int b = 0; b < BUTTON_COUNT; ++b) s.keyFunction[b] = 1;
    for (const auto& bc : buttonCodes) s.keyFunction[bc.first - 1] = bc.second;
    return s;
}

TEST(PushTest, FactoryProfileSendsTheTenReportsZeroPaddedAndArmsActivation) {
    DeviceWorld w;
    w.Start();
    ApplyConfiguration(w.program);

    EXPECT_EQ(w.ReportLines(), kFactoryPush);
    for (const ReportBytes& r : w.mouse.FeatureReports()) {
        // The size is asserted first because the next line starts at r.begin() + 4. Past that
        // four-byte head each byte has to be zero, up to the full feature length.
        ASSERT_EQ(r.size(), SimulatedMouse::FEATURE_LENGTH);
        EXPECT_EQ(std::count(r.begin() + 4, r.end(), 0), SimulatedMouse::FEATURE_LENGTH - 4);
    }
    const ConfigModel& c = w.program.config;
    // Factory button 6 holds a code that the host carries out, so the push sets driverActive to 0,
    // names button 6 as the one to activate with and starts the blink thread.
    EXPECT_EQ(c.activation.driverActive, 0);
    EXPECT_EQ(c.activation.activationButton, 6);
    EXPECT_EQ(c.activation.promptBlinkOn, 1);
    EXPECT_EQ(c.activation.blinkThreadStarted, 1);
    EXPECT_EQ(c.activation.blinkThreadRunning, 1);
    EXPECT_EQ(w.threads.Priorities(), std::vector<ThreadPriority>{ThreadPriority::Normal});
    // Index 5 is button 6, the only factory button with a DPI action.
    const int32_t dpiActions[8] = {0, 0, 0, 0, 0, 2, 0, 0};
    for (int b = 0; b < 8; ++b) EXPECT_EQ(c.dpiAction[b], dpiActions[b]) << "button " << b + 1;
    for (int l = 0; l < 4; ++l) EXPECT_EQ(c.appliedDpiSet[l], c.settings.dpiSet[l]);
    EXPECT_EQ(w.files.Raw(w.program.paths.configPath, L"Init", L"CurConfig"), std::wstring(L"1"));
    EXPECT_GE(w.ui.repaints, 1);
    EXPECT_TRUE(w.ui.Boxes().empty());
}

// With no host-side code driverActive is 1, the activation button is 0 and no thread starts.
// Otherwise the lowest such button number wins: of buttons 3 and 6 it is 3.
TEST(PushTest, ActivationFollowsTheLowestHostSideButton) {
    struct Case {
        const char* name;
        ProfileSettings settings;
        uint8_t driverActive;
        int32_t activationButton;
        size_t threads;
    };
    const Case cases[] = {
        {"none_host_side", WithCodes({}), 1, 0, 0},
        {"buttons_3_and_6", WithCodes({{3, 38}, {6, 6}}), 0, 3, 1},
        {"only_button_8_macro", WithCodes({{8, 52}}), 0, 8, 1},
        {"reported_without_action", WithCodes({{2, 27}}), 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a world of its own, so the thread count starts from zero.
        DeviceWorld w;
        w.Start(c.settings);
        ApplyConfiguration(w.program);
        EXPECT_EQ(w.program.config.activation.driverActive, c.driverActive);
        EXPECT_EQ(w.program.config.activation.activationButton, c.activationButton);
        EXPECT_EQ(w.threads.StartedCount(), c.threads);
    }
}

// Two flags are at work: blinkThreadStarted, which activation clears, and blinkThreadRunning,
// which stays set until the thread has ended. Only the second decides about a new thread: the
// count stays 1 with started at 0 and running at 1, and becomes 2 once both are 0.
TEST(PushTest, ASecondPushWhileTheBlinkThreadWaitsStartsNoOther) {
    DeviceWorld w;
    w.Start();
    ApplyConfiguration(w.program);
    ApplyConfiguration(w.program);
    EXPECT_EQ(w.threads.StartedCount(), 1u);
    EXPECT_EQ(w.program.config.activation.driverActive, 0);
    // Activation clears the started flag; while the thread is still in its
    // round it blinks for the next push itself.
    w.program.config.activation.blinkThreadStarted = 0;
    ApplyConfiguration(w.program);
    EXPECT_EQ(w.threads.StartedCount(), 1u);
    // Once it has ended, the next push starts one again.
    w.program.config.activation.blinkThreadStarted = 0;
    w.program.config.activation.blinkThreadRunning = 0;
    ApplyConfiguration(w.program);
    EXPECT_EQ(w.threads.StartedCount(), 2u);
}

TEST(PushTest, ABlinkThreadThatCannotStartIsNotMarkedRunning) {
    DeviceWorld w;
    w.threads.refuse = true;
    w.Start();
    ApplyConfiguration(w.program);
    EXPECT_EQ(w.program.config.activation.blinkThreadRunning, 0);
    EXPECT_EQ(w.program.config.activation.blinkThreadStarted, 0);
    // The driver is set to wait for activation even though nothing blinks to prompt for it.
    EXPECT_EQ(w.program.config.activation.driverActive, 0);
    // So the next push tries again.
    w.threads.refuse = false;
    ApplyConfiguration(w.program);
    EXPECT_EQ(w.program.config.activation.blinkThreadRunning, 1);
    // StartedCount includes the refused attempt: one refused and one successful make 2.
    EXPECT_EQ(w.threads.StartedCount(), 2u);
}

TEST(PushTest, WithdrawnColorPickIsRewrittenAndAnnouncedPerButtonBeforeAnyReport) {
    DeviceWorld w;
    w.Start(WithCodes({{2, 19}, {5, 19}}));
    // 99 means that no message has been posted yet. The callback stores the report count at the
    // first post only, so the 0 checked below shows that the message came before any report.
    size_t reportsAtFirstBox = 99;
    w.ui.onPost = [&] {
        if (reportsAtFirstBox == 99) reportsAtFirstBox = w.mouse.FeatureReports().size();
    };
    ApplyConfiguration(w.program);

    // Handed to the window's thread (shown at once there): a push on the
    // listener's thread never waits for the user.
    EXPECT_EQ(w.ui.Posted(), (std::vector<std::wstring>{TEXT_COLOR_PICK_WITHDRAWN, TEXT_COLOR_PICK_WITHDRAWN}));
    EXPECT_TRUE(w.ui.Boxes().empty());
    EXPECT_EQ(reportsAtFirstBox, 0u);
    const Lines lines = w.ReportLines();
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[1], "07 10 02 08");
    // Button 5 sits at index 4 and goes out as 04. Its code 19 was rewritten to 12, which is sent
    // as 08, the same as for button 2.
    EXPECT_EQ(lines[4], "07 10 04 08");
    EXPECT_EQ(w.program.config.settings.keyFunction[1], 12);
    EXPECT_EQ(w.program.config.settings.keyFunction[4], 12);
    // The model now holds 12 in place of 19, so the second push finds nothing to withdraw and the
    // count of messages stays at 2.
    ApplyConfiguration(w.program);
    EXPECT_EQ(w.ui.Posted().size(), 2u) << "told once";
}

// Buttons 1, 4, 7 and 8 get codes that yield no button report, which leaves four button reports
// plus the wheel and DPI reports. These codes do not count as host-side either, so driverActive
// stays 1 and no DPI action is set.
TEST(PushTest, CodesWithoutDeviceFunctionSendNoButtonReport) {
    DeviceWorld w;
    w.Start(WithCodes({{1, 7}, {4, 20}, {7, 53}, {8, -1}}));
    ApplyConfiguration(w.program);
    EXPECT_EQ(w.ReportLines(), (Lines{"07 10 02 01", "07 10 03 01", "07 10 04 01", "07 10 06 01", "07 11 00 00",
                                      "07 09 00 90"}));
    EXPECT_EQ(w.program.config.activation.driverActive, 1);
    for (int32_t a : w.program.config.dpiAction) EXPECT_EQ(a, 0);
}

TEST(PushTest, InvalidWriteHandleStillUpdatesTheModelAndFiles) {
    DeviceWorld w;
    w.Start();
    w.program.device.writeHandle = HID_HANDLE_INVALID;
    w.program.config.settings.ledStatus = 3;
    ApplyConfiguration(w.program);
    EXPECT_TRUE(w.mouse.FeatureReports().empty());
    // appliedLed follows the settings although no report reached the mouse.
    EXPECT_EQ(w.program.config.appliedLed, 3);
    EXPECT_EQ(w.program.config.activation.activationButton, 6);
    EXPECT_TRUE(w.files.Raw(w.program.paths.configPath, L"Init", L"CurConfig").has_value());
    EXPECT_GE(w.ui.repaints, 1);
}

// Button 4 of profile 4 holds the withdrawn code 19. Config4 is the profile and Config6 the copy
// of the last push, and both must hold 12, the code that was really sent. K6 shows that the other
// buttons are saved unchanged.
TEST(PushTest, SavesWhatItPushesAsTheLastPushAndAsTheProfile) {
    DeviceWorld w;
    ProfileSettings s = FactoryProfile1();
    s.keyFunction[3] = 19;
    w.Start(s, 4);
    ApplyConfiguration(w.program);
    const std::wstring& ini = w.program.paths.configPath;
    EXPECT_EQ(w.files.Raw(ini, L"Init", L"CurConfig"), std::wstring(L"4"));
    EXPECT_EQ(w.files.Raw(ini, L"Config6", L"K4"), std::wstring(L"12"));
    EXPECT_EQ(w.files.Raw(ini, L"Config4", L"K4"), std::wstring(L"12"));
    EXPECT_EQ(w.files.Raw(ini, L"Config4", L"K6"), std::wstring(L"6"));
}

// The push saves its settings to the ini file under two sections and in Init, yet a refused file
// gives one message only, and the reports are the same as with a working file.
TEST(PushTest, ARefusedWriteIsToldOnceWithoutTheLockAndThePushCompletes) {
    DeviceWorld w;
    w.Start();
    w.files.RefuseWrites(w.program.paths.configPath);
    ApplyConfiguration(w.program);
    EXPECT_EQ(w.ReportLines(), kFactoryPush);
    EXPECT_EQ(w.ui.Posted(), std::vector<std::wstring>{SaveFailedText(w.program.paths.configPath)});
    EXPECT_TRUE(w.ui.Boxes().empty());
}

TEST(PushTest, WheelAndDpiReportsUseTheSettingsBeingPushed) {
    DeviceWorld w;
    ProfileSettings s = FactoryProfile1();
    s.wheelStatus = 1;
    s.dpiLevel = 2;
    s.ledStatus = 3;
    w.Start(s);
    ApplyConfiguration(w.program);
    const Lines lines = w.ReportLines();
    ASSERT_EQ(lines.size(), 10u);
    // The third byte is the wheel status. In the next report it is the DPI level, 2, and the last
    // byte joins that level's code with light mode 3.
    EXPECT_EQ(lines[8], "07 11 01 00");
    EXPECT_EQ(lines[9], "07 09 02 C3");
}

// The last byte is 0x80 plus 16 times the code plus the light mode, kept to eight bits. Code 4
// with mode 3 gives 0x80 + 0x40 + 3 = 0xC3; code 9 gives 0x110, which goes out as 0x10.
TEST(DpiLightReportTest, ByteThreeCombinesCodeAndLightingMode) {
    struct Case {
        int32_t level;
        uint8_t code, led;
        ReportHead head;
    };
    const Case cases[] = {
        {2, 4, 3, {7, 0x09, 2, 0xC3}},
        {0, 0, 0, {7, 0x09, 0, 0x80}},
        {0, 1, 0, {7, 0x09, 0, 0x90}},
        {3, 4, 3, {7, 0x09, 3, 0xC3}},
        {1, 9, 0, {7, 0x09, 1, 0x10}},     // codes from a file wrap modulo 256
        {0x107, 0, 2, {7, 0x09, 7, 0x82}}, // level goes out as its low byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.head));
        EXPECT_EQ(DpiLightReport(c.level, c.code, c.led), c.head);
    }
    const uint8_t applied[4] = {1, 2, 4, 0};
    EXPECT_EQ(AppliedDpiCodeAt(applied, 2), 4);
    EXPECT_EQ(AppliedDpiCodeAt(applied, 4), 0) << "a level past the table reads no entry";
    EXPECT_EQ(AppliedDpiCodeAt(applied, -1), 0);
}

TEST(ReleaseReportTest, SendsOnlyTheReleaseReport) {
    DeviceWorld w;
    w.Start();
    SendReleaseReport(w.program);
    EXPECT_EQ(w.ReportLines(), Lines{"07 20 00 00"});
    EXPECT_EQ(w.mouse.FeatureReports()[0].size(), SimulatedMouse::FEATURE_LENGTH);
    // Sending the release report does not arm activation, whereas a push of this same factory
    // profile would set driverActive to 0.
    EXPECT_EQ(w.program.config.activation.driverActive, 1);

    w.program.device.writeHandle = HID_HANDLE_INVALID;
    SendReleaseReport(w.program);
    // Still the one report from before: with an invalid handle nothing is sent.
    EXPECT_EQ(w.mouse.FeatureReports().size(), 1u);
}

TEST(PushReportsTest, MatchesWhatAPushSends) {
    // Mixes the withdrawn code 19 and the code 20, which sends no button report, with settings for
    // DPI, light and wheel that differ from the factory ones.
    ProfileSettings s = WithCodes({{2, 19}, {3, 20}, {6, 17}});
    s.dpiLevel = 3;
    s.ledStatus = 1;
    s.wheelStatus = 1;
    DeviceWorld w;
    w.Start(s);
    std::vector<std::string> planned;
    // PushReports is given the settings with 19 still in them, so it has to make the same
    // substitution as the push. The plan is made before ApplyConfiguration, which rewrites the
    // codes in the program's own model.
    for (const ReportHead& h : PushReports(s)) planned.push_back(FormatReportLine(h.data(), h.size()));
    ApplyConfiguration(w.program);
    EXPECT_EQ(planned, w.ReportLines());
}

}  // namespace
}  // namespace kdx
