/*
 * Feeds mouse reports to the listener in a simulated world and checks what comes out: keys,
 * programs, folders, locks, profile changes or reports to the mouse. A typical test starts the
 * world, pushes the configuration, which arms the wait for activation, then injects a report and
 * lets one ListenerStep take it. The activation flag links the listener to the prompt blink: the
 * listener sets it, and the blink ends its round and stops when it finds it set. The blink tests
 * change such shared state from the fake clock's sleep hook, so that a change falls at an exact
 * step without real waiting.
 */
#include <gtest/gtest.h>

#include "device/listener.h"
#include "device/push.h"
#include "device_fixture.h"
#include "fakes/forwarding_bus.h"
#include "ui/interaction.h"

namespace kdx {
namespace {

using fakes::FakeInput;
using fakes::FakeLauncher;
using testing::DeviceWorld;
using testing::Input;
using Events = std::vector<FakeInput::Event>;
using Lines = std::vector<std::string>;

constexpr uint32_t UP = InputPort::KEY_UP;
FakeInput::Event K(uint8_t vk, uint8_t scan, uint32_t flags) { return FakeInput::KeyEvent(vk, scan, flags); }
// The modifier encloses the key: it goes down first and comes up last, so the key never arrives
// without it. Combination(0x11, 'C', 0x2E) expects 0x11 down, C down, C up, 0x11 up, with scan
// code 0 for the modifier.
Events Combination(uint8_t modifier, uint8_t key, uint8_t scan) {
    return {K(modifier, 0, 0), K(key, scan, 0), K(key, scan, UP), K(modifier, 0, UP)};
}

// Button b holds code; every other button a mouse-side code. Pushed, and
// activated unless the case says otherwise.
struct ListenerCase {
    const char* name;
    // Counted from 1, while keyFunction is indexed from 0, hence the minus one where the code is
    // stored.
    int button;
    int32_t code;
    bool activate;
    ReportBytes report;
    Events input;
    std::vector<FakeLauncher::Started> started;
    std::vector<std::wstring> folders;
    int locks;
    // The length in milliseconds of each pause expected, in order; empty when the function must
    // not wait at all.
    std::vector<uint32_t> pauses;
};

class ListenerCaseTest : public ::testing::TestWithParam<ListenerCase> {};

TEST_P(ListenerCaseTest, PerformsTheButtonsFunction) {
    const ListenerCase& c = GetParam();
    DeviceWorld w;
    ProfileSettings s = FactoryProfile1();
    s.keyFunction[5] = 1;  // keep button 6 out of the way
    s.keyFunction[c.button - 1] = c.code;
    w.Start(s);
    ApplyConfiguration(w.program);
    // Set after the push, because the push puts the program back into waiting for activation and
    // would undo it.
    if (c.activate) w.program.config.activation.driverActive = 1;
    // The push has sent reports and may have paused. Both records are emptied so that the checks
    // below see the press alone.
    w.mouse.ClearReports();
    w.clock.ClearPauses();

    w.mouse.InjectInput(c.report);
    EXPECT_TRUE(ListenerStep(w.program));

    EXPECT_EQ(w.input.Events(), c.input);
    EXPECT_TRUE(w.input.KeysDown().empty()) << "every synthesised key released";
    EXPECT_EQ(w.launcher.StartedPrograms(), c.started);
    EXPECT_EQ(w.launcher.Folders(), c.folders);
    EXPECT_EQ(w.launcher.Locks(), c.locks);
    std::vector<uint32_t> pauses;
    for (const auto& p : w.clock.Pauses()) {
        pauses.push_back(p.ms);
        EXPECT_TRUE(p.precise) << "a hold waits like a macro's pause";
    }
    EXPECT_EQ(pauses, c.pauses);
    // Each precise pause must lie between a begin and an end of precise timing, and the depth must
    // be back at 0, so that no raised timer setting outlives the press.
    EXPECT_TRUE(w.clock.PrecisePausesBracketed());
    EXPECT_EQ(w.clock.PreciseDepth(), 0);
    // Performing a function is the program's own work: none of these cases may send anything to
    // the mouse.
    EXPECT_TRUE(w.mouse.FeatureReports().empty());
}

const std::wstring kComputer = L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
const FakeLauncher::Started kCalc{L"\"C:\\Windows\\system32\\calc.exe\"", 5};
const FakeLauncher::Started kCmd{L"\"C:\\Windows\\system32\\cmd.exe\"", 5};

// The second byte of a report is an id and not always the button number: 0xF3 is button 3, but
// 0xF5 is button 4 and 0xF9 button 7, while 0xF8 belongs to none. The case names become part of
// the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Functions, ListenerCaseTest,
    ::testing::Values(
        ListenerCase{"mute", 3, 26, true, Input(6, 0xF3), {K(0xAD, 0, 0), K(0xAD, 0, UP)}, {}, {}, 0, {}},
        ListenerCase{"copy", 3, 31, true, Input(6, 0xF3), Combination(0x11, 'C', 0x2E), {}, {}, 0, {20}},
        ListenerCase{"paste", 3, 32, true, Input(6, 0xF3), Combination(0x11, 'V', 0x2F), {}, {}, 0, {20}},
        ListenerCase{"select_all", 3, 33, true, Input(6, 0xF3), Combination(0x11, 'A', 0x1E), {}, {}, 0, {20}},
        ListenerCase{"undo", 3, 34, true, Input(6, 0xF3), Combination(0x11, 'Z', 0x2C), {}, {}, 0, {20}},
        ListenerCase{"close_window", 3, 35, true, Input(6, 0xF3), Combination(0x12, 0x73, 0x3E), {}, {}, 0, {}},
        ListenerCase{"my_computer", 3, 36, true, Input(6, 0xF3), {}, {}, {kComputer}, 0, {}},
        ListenerCase{"lock", 3, 37, true, Input(6, 0xF3), {}, {}, {}, 1, {}},
        ListenerCase{"calculator_by_full_path", 3, 38, true, Input(6, 0xF3), {}, {kCalc}, {}, 0, {}},
        ListenerCase{"command_prompt_by_full_path", 3, 39, true, Input(6, 0xF3), {}, {kCmd}, {}, 0, {}},
        ListenerCase{"reported_without_action", 3, 27, true, Input(6, 0xF3), {}, {}, {}, 0, {}},
        ListenerCase{"missing_macro", 3, 45, true, Input(6, 0xF3), {}, {}, {}, 0, {}},
        // The input collection sends report 6 only: anything else is no press.
        ListenerCase{"another_report_id_is_no_press", 3, 38, true, Input(0x42, 0xF3), {}, {}, {}, 0, {}},
        ListenerCase{"id_9_is_button_7", 7, 38, true, Input(6, 0xF9), {}, {kCalc}, {}, 0, {}},
        ListenerCase{"id_5_is_button_4", 4, 38, true, Input(6, 0xF5), {}, {kCalc}, {}, 0, {}},
        ListenerCase{"f8_matches_no_button", 3, 38, true, Input(6, 0xF8), {}, {}, {}, 0, {}},
        ListenerCase{"zero_does_nothing_when_active", 3, 38, true, Input(6, 0x00), {}, {}, {}, 0, {}},
        ListenerCase{"waiting_ignores_presses", 3, 38, false, Input(6, 0xF3), {}, {}, {}, 0, {}}),
    [](const ::testing::TestParamInfo<ListenerCase>& p) { return std::string(p.param.name); });

// A bus that hands out fewer bytes than the report holds (hidraw passes on
// what a device sends).
class ShortReadBus : public fakes::ForwardingBus {
public:
    using ForwardingBus::ForwardingBus;
    bool Read(HidHandle h, uint8_t* d, size_t n, size_t& got) override {
        const bool ok = inner_.Read(h, d, n, got);
        // Only the count is cut down, after the real read. The buffer still holds the whole
        // report, so the listener can tell a short read by the count alone.
        got = std::min(got, bytes);
        return ok;
    }
    size_t bytes = 0;
};

TEST(ListenerReportCheckTest, AReportTooShortForItsTwoBytesIsReadButNotActedOn) {
    DeviceWorld w;
    ShortReadBus bus(w.mouse);
    // Put in place before Start, so that the world is set up with this bus and not with the mouse
    // directly.
    w.program.ports.hid = &bus;
    ProfileSettings s = FactoryProfile1();
    s.keyFunction[2] = FN_CALCULATOR;
    w.Start(s);
    ApplyConfiguration(w.program);
    w.program.config.activation.driverActive = 1;
    // The same press twice: one byte does not cover the button id and must start nothing, while
    // two bytes are just enough. ListenerStep returns true both times, since a short report is no
    // reason to stop listening.
    for (size_t bytes : {size_t{1}, size_t{2}}) {
        SCOPED_TRACE(bytes);
        bus.bytes = bytes;
        w.mouse.InjectInput(Input(6, 0xF3));
        EXPECT_TRUE(ListenerStep(w.program));
    }
    EXPECT_EQ(w.launcher.StartedPrograms(), std::vector<FakeLauncher::Started>{kCalc}) << "the two-byte one only";
}

TEST(ListenerActivationTest, OnlyTheActivationReportEndsTheWait) {
    DeviceWorld w;
    w.Start();
    ApplyConfiguration(w.program);
    DriverActivation& a = w.program.config.activation;
    ASSERT_EQ(a.driverActive, 0);
    // A different report id, an ordinary button press and an unknown second byte: each is read,
    // and none may count as the activation report, which is report 6 with 0.
    for (const ReportBytes& r : {Input(5, 0), Input(6, 0xF6), Input(6, 0x01)}) {
        w.mouse.InjectInput(r);
        ListenerStep(w.program);
        EXPECT_EQ(a.driverActive, 0);
    }
    // Taken just before the click, so that the repaint counted below is the activation's own.
    const int repaints = w.ui.repaints;
    w.mouse.Click(2);  // any button: the report does not say which one
    ListenerStep(w.program);
    EXPECT_EQ(a.driverActive, 1);
    EXPECT_EQ(a.blinkThreadStarted, 0);
    EXPECT_EQ(a.promptBlinkOn, 0);
    EXPECT_EQ(w.ui.repaints, repaints + 1);
}

TEST(ListenerActivationTest, ClickingThroughTheSimulatedMouseActivatesThenSteps) {
    DeviceWorld w;
    w.Start();
    ApplyConfiguration(w.program);
    w.mouse.ClearReports();
    // While the driver waits, a click only activates it, and the button's function is not
    // performed. The second click on the same button is the one that steps the DPI level from 0 to
    // 1 and sends the single report.
    ASSERT_TRUE(w.mouse.Click(6));
    ListenerStep(w.program);
    EXPECT_EQ(w.program.config.activation.driverActive, 1);
    ASSERT_TRUE(w.mouse.Click(6));
    ListenerStep(w.program);
    EXPECT_EQ(w.program.config.settings.dpiLevel, 1);
    EXPECT_EQ(w.ReportLines(), Lines{"07 09 01 A0"});
}

TEST(ListenerStepTest, NoReadWithoutAValidHandleOrAfterUnplug) {
    DeviceWorld w;
    // Without Start no device has been opened. False tells the caller that nothing could be read,
    // unlike a report that was read and ignored, which gives true.
    EXPECT_FALSE(ListenerStep(w.program)) << "never discovered";
    w.Start();
    w.program.device.readHandle = HID_HANDLE_INVALID;
    EXPECT_FALSE(ListenerStep(w.program));
    DeviceWorld unplugged;
    unplugged.Start();
    unplugged.mouse.Unplug();
    EXPECT_FALSE(ListenerStep(unplugged.program));
}

TEST(ListenerEditTest, DpiBehaviourLastsUntilTheNextPushOtherCodesActAtOnce) {
    DeviceWorld w;
    ProfileSettings s = FactoryProfile1();
    s.keyFunction[2] = 38;  // button 3: calculator
    w.Start(s);
    ApplyConfiguration(w.program);
    w.program.config.activation.driverActive = 1;
    {
        // The settings are edited under the program's lock, which the listener's side shares with
        // whoever edits them.
        std::lock_guard<std::recursive_mutex> guard(w.program.lock);
        w.program.config.settings.keyFunction[5] = 38;  // button 6 was pushed as DPI cycle
        w.program.config.settings.keyFunction[2] = 39;  // button 3 was pushed as calculator
    }
    w.mouse.ClearReports();
    // Both presses are queued first, and each ListenerStep takes one of them.
    w.mouse.InjectInput(Input(6, 0xF6));
    w.mouse.InjectInput(Input(6, 0xF3));
    ListenerStep(w.program);
    ListenerStep(w.program);
    // Button 6 still steps the DPI although its code now says calculator, because that behaviour
    // stays as pushed. Button 3 already follows its edited code and starts the command prompt.
    EXPECT_EQ(w.ReportLines(), Lines{"07 09 01 A0"});
    EXPECT_EQ(w.launcher.StartedPrograms(), std::vector<FakeLauncher::Started>{kCmd});
}

TEST(ListenerNextProfileTest, SwitchesWrapsAndPushesOnTheListener) {
    struct Case {
        int32_t from, to;
    };
    // Profiles run from 1 to 5: 2 goes to 3 and 5 wraps to 1. A current number outside that range,
    // as 0, -4 or 9, also leads to 1 and not to a section that does not exist.
    for (const Case c : {Case{2, 3}, Case{5, 1}, Case{0, 1}, Case{-4, 1}, Case{9, 1}}) {
        SCOPED_TRACE(c.from);
        DeviceWorld w;
        ProfileSettings s = FactoryProfile1();
        s.keyFunction[2] = FN_NEXT_PROFILE;
        w.Start(s, c.from);
        ApplyConfiguration(w.program);
        w.program.config.activation.driverActive = 1;
        w.mouse.ClearReports();
        w.files.SetRaw(w.program.paths.configPath, L"Config" + std::to_wstring(c.to), L"K1", L"21");
        const int repaints = w.ui.repaints;
        w.mouse.InjectInput(Input(6, 0xF3));
        ListenerStep(w.program);
        EXPECT_EQ(w.program.config.currentProfile, c.to);
        const Lines lines = w.ReportLines();
        // Asserted before the first line is looked at. A full push is ten reports, so a switch
        // that only changed the number would stop here.
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[0], "07 10 01 0D") << "the loaded profile is pushed";
        // The new number must also be in the file, so that the next start opens with the profile
        // chosen by the button.
        EXPECT_EQ(w.files.Raw(w.program.paths.configPath, L"Init", L"CurConfig"), std::to_wstring(c.to));
        EXPECT_GE(w.ui.repaints, repaints + 2) << "the push's and the listener's own";
    }
}

TEST(PromptBlinkTest, BlinksInStepsOfSixUntilActivation) {
    DeviceWorld w;
    DriverActivation& a = w.program.config.activation;
    a.driverActive = 0;
    a.promptBlinkOn = 1;
    a.blinkThreadRunning = 1;
    int sleeps = 0;
    // The flag is set in the 8th sleep, which lies in the second round of six. The thread looks at
    // it only between rounds, so it sleeps on to the 12th and then ends.
    w.clock.onSleep = [&](uint64_t) {
        if (++sleeps == 8) a.driverActive = 1;
    };
    EXPECT_EQ(PromptBlinkThread(w.program), 0);
    EXPECT_EQ(sleeps, 12) << "the round in progress ends before the flag is looked at";
    for (const auto& p : w.clock.Pauses()) EXPECT_EQ(p.ms, 500u);
    EXPECT_EQ(w.ui.repaints, 12);
    // However the blink ends, it leaves the prompt switched on, so that the text is not left
    // invisible.
    EXPECT_EQ(a.promptBlinkOn, 1);
    EXPECT_EQ(a.blinkThreadRunning, 0);
}

// On the window's thread a step and its repaint are one wake-up; a thread of
// its own would wake a second time for each.
TEST(PromptBlinkTest, RunsAsStepsOfTheWindowWhereItCanAndOnAThreadOtherwise) {
    DeviceWorld w;
    DriverActivation& a = w.program.config.activation;
    a.driverActive = 0;
    a.promptBlinkOn = 1;

    w.ui.takesSteps = true;
    // The running flag is set by whoever asks for the blink, before StartPromptBlink is called;
    // the blink clears it when it ends.
    a.blinkThreadRunning = 1;
    ASSERT_TRUE(StartPromptBlink(w.program));
    EXPECT_EQ(w.threads.StartedCount(), 0u);
    ASSERT_EQ(w.ui.steps.size(), 1u);
    std::vector<uint32_t> pauses;
    // The limit of 20 keeps a blink that never finishes from hanging the test.
    for (int i = 0; i < 20; ++i) {
        if (i == 7) a.driverActive = 1;
        // Each call does one step and returns the wait until the next one; 0 means that the blink
        // is over. Activation comes before the 8th call, the round lasts until the 12th, and the
        // 13th returns 0 without a repaint.
        const uint32_t pause = w.ui.steps[0]();
        pauses.push_back(pause);
        if (pause == 0) break;
    }
    // As the thread: the round under way ends before activation is looked at.
    std::vector<uint32_t> expected(12, BLINK_STEP_MS);
    expected.push_back(0);
    EXPECT_EQ(pauses, expected);
    EXPECT_EQ(w.ui.repaints, 12);
    EXPECT_EQ(a.promptBlinkOn, 1);
    EXPECT_EQ(a.blinkThreadRunning, 0);
    EXPECT_TRUE(w.clock.Pauses().empty()) << "the window's timer waits, not the clock";

    w.ui.takesSteps = false;
    a.driverActive = 0;
    a.blinkThreadRunning = 1;
    EXPECT_TRUE(StartPromptBlink(w.program));
    EXPECT_EQ(w.threads.StartedCount(), 1u);
    // The thread port has only taken the thread and not run it, so the flag must still be set: it
    // covers the time between start and first step.
    EXPECT_EQ(a.blinkThreadRunning, 1);

    w.threads.refuse = true;
    EXPECT_FALSE(StartPromptBlink(w.program));
    EXPECT_EQ(a.blinkThreadRunning, 0) << "a blink that never ran keeps no later start away";
}

TEST(PromptBlinkTest, EndsWhenTheMainPageIsLeftOrNotShown) {
    DeviceWorld w;
    DriverActivation& a = w.program.config.activation;
    a.driverActive = 0;
    a.blinkThreadRunning = 1;
    // The page changes in the first sleep, yet six pauses follow: leaving the page, like
    // activation, is noticed only at the end of a round.
    w.clock.onSleep = [&](uint64_t) { w.program.page.page = PAGE_ADVANCED; };
    PromptBlinkThread(w.program);
    EXPECT_EQ(w.clock.Pauses().size(), 6u);
    EXPECT_EQ(a.blinkThreadRunning, 0);
    EXPECT_EQ(a.promptBlinkOn, 1);

    w.clock.ClearPauses();
    a.blinkThreadRunning = 1;
    // The page is still the advanced one, so the second run ends before its first pause. It must
    // nevertheless switch the prompt back on.
    a.promptBlinkOn = 0;
    PromptBlinkThread(w.program);
    EXPECT_TRUE(w.clock.Pauses().empty());
    EXPECT_EQ(a.promptBlinkOn, 1);
    EXPECT_EQ(a.blinkThreadRunning, 0);
}

TEST(PromptBlinkTest, HidingTheWindowEndsItWithinAStepAndShowingItStartsItAgain) {
    DeviceWorld w;
    DriverActivation& a = w.program.config.activation;
    a.driverActive = 0;
    a.blinkThreadRunning = 1;
    w.clock.onSleep = [&](uint64_t) {
        // Hides the window during the second sleep. Unlike a change of page this is looked at in
        // each step, so the run ends after 2 pauses instead of 6.
        if (w.clock.Pauses().size() == 2) {
            EXPECT_TRUE(DecideVisibility(w.program, false).empty());
        }
    };
    PromptBlinkThread(w.program);
    EXPECT_EQ(w.clock.Pauses().size(), 2u) << "nothing wakes for a window out of sight";
    EXPECT_EQ(a.blinkThreadRunning, 0);
    EXPECT_EQ(a.promptBlinkOn, 1);

    // Shown again: the page shown gets its animation back, and a repaint.
    struct Case {
        uint8_t page;
        Actions actions;
    };
    const Case cases[] = {
        {PAGE_MAIN, {{Step::StartPromptBlink}, {Step::RepaintWindow}}},
        {PAGE_LIGHTING, {{Step::StartColorPreview}, {Step::RepaintWindow}}},
        {PAGE_ADVANCED, {{Step::RepaintWindow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.page));
        w.program.page.page = c.page;
        // Both running flags are cleared for each page, otherwise an animation marked as running
        // by the case before would not be asked for again.
        a.blinkThreadRunning = 0;
        w.program.page.previewRunning = 0;
        DecideVisibility(w.program, false);
        EXPECT_EQ(w.program.page.windowHidden, 1);
        EXPECT_EQ(DecideVisibility(w.program, true), c.actions);
        EXPECT_EQ(w.program.page.windowHidden, 0);
        // The first showing has marked the animation as running although its actions were never
        // carried out here. A second showing therefore asks for the repaint only.
        EXPECT_EQ(DecideVisibility(w.program, true), Actions{{Step::RepaintWindow}}) << "one thread at a time";
    }
}

TEST(PromptBlinkTest, APushWhileAnOldBlinkStillLoopsLeavesOneBlink) {
    DeviceWorld w;
    w.Start();
    ApplyConfiguration(w.program);
    ASSERT_EQ(w.threads.StartedCount(), 1u);
    DriverActivation& a = w.program.config.activation;
    int sleeps = 0;
    size_t startedDuringRun = 0;
    w.clock.onSleep = [&](uint64_t) {
        ++sleeps;
        // The activation and the new push both fall inside the first round. When the thread looks
        // at the flag after the 6th sleep it finds the driver waiting again and goes on, never
        // having seen the activation.
        if (sleeps == 2) {
            // The mouse activates, and a push arms activation again while
            // the thread is still in its round.
            w.mouse.InjectInput(Input(6, 0));
            ListenerStep(w.program);
            ApplyConfiguration(w.program);
            startedDuringRun = w.threads.StartedCount();
        }
        // This activation falls in the second round and nothing arms the wait again, so the thread
        // ends after the 12th sleep.
        if (sleeps == 8) {
            w.mouse.InjectInput(Input(6, 0));
            ListenerStep(w.program);
        }
    };
    w.threads.RunPending();
    EXPECT_EQ(startedDuringRun, 1u) << "the running thread goes on blinking; no second one";
    EXPECT_EQ(sleeps, 12) << "the old thread kept blinking for the new wait";
    EXPECT_EQ(a.blinkThreadRunning, 0);

    // The next push starts a thread again.
    ApplyConfiguration(w.program);
    // The running flag was cleared when the old thread ended, which lets this push start a second
    // one. Had the flag stayed set, the prompt would not blink again.
    EXPECT_EQ(w.threads.StartedCount(), 2u);
}

TEST(PromptBlinkTest, APushStartsItThroughTheThreadPort) {
    DeviceWorld w;
    w.Start();
    ApplyConfiguration(w.program);
    w.clock.onSleep = [&](uint64_t) { w.program.config.activation.driverActive = 1; };
    // Runs the thread that the push handed to the port, here on the test's own thread. Activation
    // comes in the first sleep, so a single round of six pauses remains.
    w.threads.RunPending();
    EXPECT_EQ(w.program.config.activation.blinkThreadRunning, 0);
    EXPECT_EQ(w.clock.Pauses().size(), 6u);
}

}  // namespace
}  // namespace kdx
