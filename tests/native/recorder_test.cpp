/*
 * Drives the macro recorder through its start and stop button and through key messages, and checks
 * the recorded events, the lines of the event list and the counters. The first toggle empties the
 * selected macro and starts listening, each key message becomes an event timed by a fake clock,
 * and the second toggle writes the events into the macro. The later tests add raw input as a
 * second witness of the keys: a key that it reports and the hook does not shows that the hook is
 * gone, so the hook is installed again and the missed keys are recorded. Clock, window, editor,
 * hook and raw input are all fakes, and each test moves the time itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_ui.h"
#include "fakes/macro_editor_fake.h"
#include "fakes/memory_profile_file.h"
#include "macro/recorder.h"
#include "macro/recording_delays.h"

namespace kdx {
namespace {

// Arrow down and arrow up, the marks with which the event list shows a press and a release.
const std::wstring DOWN = L"[\u2193]";
const std::wstring UP = L"[\u2191]";
constexpr uint32_t VK_A = 'A', VK_B = 'B', VK_LSHIFT = 0xA0;

class FakeHook : public KeyboardHookPort {
public:
    bool Installed() const override { return installed; }
    void Install() override {
        ++installCalls;
        // A failed install is counted but leaves both flags as they were, so a hook that was
        // removed behind the program's back stays installed and not alive.
        if (!failInstall) installed = alive = true;
    }
    void Remove() override {
        ++removeCalls;
        installed = alive = false;
    }
    // Typed reads this setting to decide whether a program's key comes through the hook.
    void TakeInjected(bool take) override { takesInjected = take; }
    bool installed = false;
    // False once the system has removed it behind the program's back
    // (installed stays true: the program does not know).
    bool alive = false;
    bool failInstall = false;
    bool takesInjected = false;
    int installCalls = 0, removeCalls = 0;
};

class FakeRaw : public RawKeyboardPort {
public:
    bool Register() override {
        // The flag follows the latest attempt: a registration that fails also clears an earlier
        // success.
        registered = !failRegister;
        return registered;
    }
    void Unregister() override { registered = false; }
    bool registered = false, failRegister = false;
};

struct KeyStep {
    uint32_t kind;
    uint32_t key;
    uint32_t atMs;  // UTC time of day when the message arrives
    // Most steps expect Continue, so a scenario writes out only the results that differ.
    KeyMessageResult result = KeyMessageResult::Continue;
};

// The delay is the pause after the event, up to the next one, not the time before it. A pressed at
// 1000 and released at 1250 gives the press a delay of 250.
struct Event {
    uint8_t key, action;
    uint16_t delay;
    bool operator==(const Event& o) const { return key == o.key && action == o.action && delay == o.delay; }
};

// The casts to int make the key and action print as numbers; as uint8_t they would print as
// characters.
void PrintTo(const Event& e, std::ostream* os) {
    *os << "{" << int(e.key) << "," << int(e.action) << "," << e.delay << "}";
}

class RecorderTest : public testing::Test {
protected:
    // The selected macro, index 1, is filled with an event, a repeat mode and a repeat count, and
    // the list with a line, so that a start which fails to clear any of them is noticed.
    RecorderTest() {
        program.ports.clock = &clock;
        program.ports.ui = &ui;
        program.ports.files = &files;
        program.paths = BuildPaths(L"C:\\KDX");
        program.macros.macroCount = 2;
        program.macros.macros[0].SetName(L"first");
        program.macros.macros[1].SetName(L"second");
        program.macros.macros[1].eventCount = 3;
        program.macros.macros[1].repeatMode = 1;
        program.macros.macros[1].repeatCount = 9;
        program.macros.macros[1].events[0] = {'Z', ACTION_DOWN, 77};
        view.macroLines = {L"first", L"second"};
        view.macroSelection = 1;
        view.lines = {L"old line"};
    }

    // The clock is set before the call because the recorder takes the time from the clock port;
    // the message itself carries none.
    KeyMessageResult Key(uint32_t kind, uint32_t key, uint32_t atMs) {
        clock.startOfDayMs = atMs;
        return RecordKeyMessage(program, view, kind, key);
    }
    // The same call starts and stops a recording; the isRecording flag decides which. No watch is
    // passed, so these tests run without raw input.
    void Toggle() { ToggleRecording(program, view, hook); }

    // Reads only as many events as eventCount says. That count is written at the stop, so during a
    // recording the result is empty.
    std::vector<Event> Events(int macro) {
        std::vector<Event> out;
        const MacroRecord& r = program.macros.macros[macro];
        for (int k = 0; k < r.eventCount; ++k) out.push_back({r.events[k].virtualKey, r.events[k].action, r.events[k].delayMs});
        return out;
    }

    // Kept for the whole test, so a second Program given the same files can read back what the
    // first one saved.
    fakes::MemoryProfileFile files;
    Program program;
    fakes::FakeClock clock;
    fakes::FakeUi ui;
    fakes::MacroEditorFake view;
    FakeHook hook;
};

TEST_F(RecorderTest, StartResetsTheSelectedMacroAndTheList) {
    Toggle();
    EXPECT_TRUE(view.eventListFocused);
    EXPECT_EQ(program.editing.isRecording.load(), 1);
    EXPECT_TRUE(hook.installed);
    const MacroRecord& r = program.macros.macros[1];
    EXPECT_EQ(r.Name(), L"second");
    EXPECT_EQ(r.eventCount, 0);  // a playback meanwhile finds nothing
    EXPECT_EQ(r.events[0].virtualKey, 0);
    EXPECT_EQ(r.repeatMode, 0);
    EXPECT_EQ(r.repeatCount, 1);
    EXPECT_EQ(program.macros.currentMacro, 1);
    EXPECT_EQ(view.repeatText, L"1");
    EXPECT_FALSE(view.repeatEnabled);
    EXPECT_TRUE(view.lines.empty());

    // A stop without a single key leaves the macro empty; what the start cleared is not brought
    // back.
    Toggle();  // nothing typed
    EXPECT_EQ(program.editing.isRecording.load(), 0);
    EXPECT_FALSE(hook.installed);
    EXPECT_EQ(r.eventCount, 0);
    EXPECT_EQ(r.repeatMode, 0);
    EXPECT_EQ(r.repeatCount, 1);
}

// A down at 1000 ms, A up at 1250, B down at 1300, under each delay choice;
// the fixed pause comes from its box and is remembered for the next run.
TEST_F(RecorderTest, TheDelayChoiceDecidesThePausesAndIsRemembered) {
    // In the recorded mode the last event has no successor and gets 30, or 0 if it is the only
    // one. In the fixed mode each event gets the value of the box, even a lone one. The box text
    // may start with a blank, and 99999 is brought down to 65535, the largest value a delay can
    // hold.
    const struct {
        const char* name;
        uint8_t mode;
        std::optional<std::wstring> box;
        std::vector<Event> events;
        std::vector<Event> single;  // left Shift down alone
    } cases[] = {
        {"as_recorded", RECORD_DELAYS_AS_RECORDED, std::nullopt, {{'A', 1, 250}, {'A', 2, 50}, {'B', 1, 30}},
         {{0xA0, 1, 0}}},
        {"fixed", RECORD_DELAYS_FIXED, L" 45", {{'A', 1, 45}, {'A', 2, 45}, {'B', 1, 45}}, {{0xA0, 1, 45}}},
        {"fixed_kept_in_range", RECORD_DELAYS_FIXED, L"99999", {{'A', 1, 65535}, {'A', 2, 65535}, {'B', 1, 65535}},
         {{0xA0, 1, 65535}}},
        {"none", RECORD_DELAYS_NONE, L"45", {{'A', 1, 0}, {'A', 2, 0}, {'B', 1, 0}}, {{0xA0, 1, 0}}},
    };
    // Two recordings for each case: the first has three events, the second a single press. The
    // second toggle pair starts from an emptied macro, so c.single is all that is left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program.editing.recordDelayMode = c.mode;
        view.fixedDelayText = c.box;
        Toggle();
        Key(KEY_MSG_DOWN, VK_A, 1000);
        Key(KEY_MSG_UP, VK_A, 1250);
        Key(KEY_MSG_DOWN, VK_B, 1300);
        Toggle();
        EXPECT_EQ(Events(1), c.events);
        Toggle();
        Key(KEY_MSG_DOWN, VK_LSHIFT, 5000);  // (another key than the last: a repeat is taken once)
        Toggle();
        EXPECT_EQ(Events(1), c.single);
    }
    // A fresh Program on the same files must find what the last case left: the mode without
    // delays, and 45 from the box, which replaced the 65535 of the case before. The fixed value is
    // remembered even when the chosen mode does not use it. The order of the cases matters for
    // this check.
    Program next;
    next.ports.files = &files;
    next.paths = program.paths;
    LoadRecordingDelays(next);
    EXPECT_EQ(next.editing.recordDelayMode, RECORD_DELAYS_NONE);
    EXPECT_EQ(next.editing.recordFixedDelayMs, 45);
}

// The list still gets the focus, but no recording starts, the hook is not touched and the old line
// stays.
TEST_F(RecorderTest, WithoutAnyMacroTheButtonDoesNothing) {
    view.macroLines.clear();
    view.macroSelection = -1;
    Toggle();
    EXPECT_EQ(program.editing.isRecording.load(), 0);
    EXPECT_EQ(hook.installCalls, 0);
    EXPECT_EQ(view.lines.size(), 1u);
    EXPECT_TRUE(view.eventListFocused);
}

TEST_F(RecorderTest, NoSelectedMacroRecordsIntoTheFirst) {
    view.macroSelection = -1;
    Toggle();
    EXPECT_EQ(program.editing.recorder.recordMacroIndex, 0);
    EXPECT_EQ(program.macros.macros[0].Name(), L"first");
}

// A hook that cannot be installed does not prevent the recording: a key that reaches the recorder
// by another way is still taken, so the macro ends with one event. As nothing was installed, the
// stop has nothing to remove. The next start tries the hook again.
TEST_F(RecorderTest, AFailedHookIsRetriedAndNeverDoubled) {
    hook.failInstall = true;
    Toggle();
    EXPECT_EQ(hook.installCalls, 1);
    Key(KEY_MSG_DOWN, VK_A, 0);  // the window may still get keys some other way
    Toggle();
    EXPECT_EQ(hook.removeCalls, 0);  // only eventCount is written
    EXPECT_EQ(program.macros.macros[1].eventCount, 1);

    hook.failInstall = false;
    Toggle();
    EXPECT_EQ(hook.installCalls, 2);
    hook.installCalls = 0;
    // Clearing the flag by hand makes the next toggle a start while the hook is still in place;
    // the recorder must see that and not install it a second time.
    program.editing.isRecording = 0;  // a second start without a stop in between
    Toggle();
    EXPECT_EQ(hook.installCalls, 0);
}

// One typed sequence with the events expected after the stop, the list lines expected before it,
// and the numbers of presses and releases that were taken.
struct ScenarioCase {
    const char* name;
    std::vector<KeyStep> steps;
    std::vector<Event> events;
    std::vector<std::wstring> lines;
    int downs, ups;
};

class RecorderScenarioTest : public RecorderTest, public testing::WithParamInterface<ScenarioCase> {};

TEST_P(RecorderScenarioTest, RecordsTheEventsAndShowsThem) {
    const ScenarioCase& c = GetParam();
    Toggle();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const KeyStep& s = c.steps[i];
        EXPECT_EQ(Key(s.kind, s.key, s.atMs), s.result) << "step " << i;
    }
    // Checked before the stop: the list grows while keys are typed, and the line of the last
    // event's closing pause is not part of it.
    EXPECT_EQ(view.lines, c.lines);
    if (!view.lines.empty()) {
        // The newest line is the selected one. An empty list has no such line, hence the
        // condition.
        EXPECT_EQ(view.selection, static_cast<int>(view.lines.size()) - 1);
    }
    EXPECT_EQ(program.editing.downEventCount.load(), c.downs);
    EXPECT_EQ(program.editing.upEventCount.load(), c.ups);
    // The macro itself keeps a count of 0 until the stop writes it, so it never shows a
    // half-finished recording.
    EXPECT_EQ(program.macros.macros[1].eventCount, 0);
    Toggle();
    EXPECT_EQ(Events(1), c.events);
}

// What the recorder answers for a key it turns away: a release whose press it did not take, a
// press beyond the press limit or one key too many held at once.
const KeyMessageResult END = KeyMessageResult::EndWithDefault;

// A pause belongs to the event before it and appears in the list between two events. The last
// event gets 30 whatever the time of the stop, and a lone event gets 0. Repeated presses do not
// restart the pause: 1000 to 1600 gives 600. Neither does a refused release: B at 1300 leaves A's
// pause at 1400 - 1200 = 200. Across midnight, 100 ms before and 100 ms after make 200.
INSTANTIATE_TEST_SUITE_P(
    Keys, RecorderScenarioTest,
    testing::Values(
        ScenarioCase{"PressAndReleaseA",
                     {{KEY_MSG_DOWN, VK_A, 1000}, {KEY_MSG_UP, VK_A, 1150}},
                     {{'A', 1, 150}, {'A', 2, 30}},
                     {DOWN + L"A", L"    150ms", UP + L"A"},
                     1, 1},
        ScenarioCase{"OneEventKeepsNoPause", {{KEY_MSG_DOWN, VK_A, 1000}}, {{'A', 1, 0}}, {DOWN + L"A"}, 1, 0},
        ScenarioCase{"AutoRepeatTakenOnce",
                     {{KEY_MSG_DOWN, VK_A, 1000}, {KEY_MSG_DOWN, VK_A, 1500}, {KEY_MSG_DOWN, VK_A, 1530},
                      {KEY_MSG_UP, VK_A, 1600}},
                     {{'A', 1, 600}, {'A', 2, 30}},
                     {DOWN + L"A", L"    600ms", UP + L"A"},
                     1, 1},
        ScenarioCase{"KeyHeldBeforeRecording",
                     {{KEY_MSG_UP, VK_B, 1000, END}, {KEY_MSG_DOWN, VK_A, 1200}, {KEY_MSG_UP, VK_B, 1300, END},
                      {KEY_MSG_UP, VK_A, 1400}},
                     {{'A', 1, 200}, {'A', 2, 30}},
                     {DOWN + L"A", L"    200ms", UP + L"A"},
                     1, 1},
        ScenarioCase{"ShiftThenA",
                     {{KEY_MSG_DOWN, VK_LSHIFT, 0}, {KEY_MSG_DOWN, VK_A, 100}, {KEY_MSG_UP, VK_A, 180},
                      {KEY_MSG_UP, VK_LSHIFT, 250}},
                     {{0xA0, 1, 100}, {'A', 1, 80}, {'A', 2, 70}, {0xA0, 2, 30}},
                     {DOWN + L"LSHIFT", L"    100ms", DOWN + L"A", L"    80ms", UP + L"A", L"    70ms", UP + L"LSHIFT"},
                     2, 2},
        ScenarioCase{"SystemKindsCount",
                     {{KEY_MSG_SYS_DOWN, 0xA4, 0}, {KEY_MSG_SYS_UP, 0xA4, 10}},
                     {{0xA4, 1, 10}, {0xA4, 2, 30}},
                     {DOWN + L"LMENU", L"    10ms", UP + L"LMENU"},
                     1, 1},
        ScenarioCase{"OtherMessagesIgnored",
                     {{0x0102, VK_A, 0}, {0x0200, 0, 0}, {KEY_MSG_DOWN, VK_A, 50}},
                     {{'A', 1, 0}},
                     {DOWN + L"A"},
                     1, 0},
        ScenarioCase{"SeventySecondPauseIsCapped",
                     {{KEY_MSG_DOWN, VK_A, 0}, {KEY_MSG_UP, VK_A, 70000}},
                     {{'A', 1, 65535}, {'A', 2, 30}},
                     {DOWN + L"A", L"    65535ms", UP + L"A"},
                     1, 1},
        ScenarioCase{"PauseAcrossMidnight",
                     {{KEY_MSG_DOWN, VK_A, 86399900}, {KEY_MSG_UP, VK_A, 100}},
                     {{'A', 1, 200}, {'A', 2, 30}},
                     {DOWN + L"A", L"    200ms", UP + L"A"},
                     1, 1}),
    [](const testing::TestParamInfo<ScenarioCase>& param) { return std::string(param.param.name); });

// The last kind and key are kept across stop and start. The second recording's only press equals
// the last message of the first, so it is dropped as a repeat and the macro ends up empty.
TEST_F(RecorderTest, LastKeySurvivesARestartForTheRepeatRule) {
    Toggle();
    Key(KEY_MSG_DOWN, VK_A, 0);
    Toggle();
    Toggle();
    Key(KEY_MSG_DOWN, VK_A, 10);  // same kind and key as the last message taken
    Toggle();
    EXPECT_EQ(program.macros.macros[1].eventCount, 0);
}

// Two limits are met in turn: 108 presses, after which releases are still taken, and 216 events,
// after which nothing is. The 107 pairs make 214 events, the press of X is number 215 and its
// release number 216.
TEST_F(RecorderTest, PressLimitStillTakesReleasesThenTheEventLimitStopsAll) {
    Toggle();
    uint32_t t = 0;
    // 107 presses and releases, alternating two keys so that no message repeats the last.
    for (int i = 0; i < 107; ++i) {
        const uint32_t key = i % 2 ? VK_A : VK_B;
        ASSERT_EQ(Key(KEY_MSG_DOWN, key, t += 5), KeyMessageResult::Continue);
        ASSERT_EQ(Key(KEY_MSG_UP, key, t += 5), KeyMessageResult::Continue);
    }
    EXPECT_EQ(Key(KEY_MSG_DOWN, 'X', t += 5), KeyMessageResult::Continue);  // press 108
    EXPECT_EQ(program.editing.downEventCount.load(), 108);
    EXPECT_EQ(Key(KEY_MSG_DOWN, 'Y', t += 5), END);
    EXPECT_EQ(program.editing.recorder.lastKey, uint32_t{'X'});  // a refused press is not remembered
    EXPECT_EQ(Key(KEY_MSG_UP, 'X', t += 5), KeyMessageResult::Continue);  // event 216
    EXPECT_EQ(program.editing.recorder.recordedCount, 216);
    // With the events full the answer is Continue even for a release without a press and for a
    // press past the press limit, so the event limit is looked at before the other rules.
    EXPECT_EQ(Key(KEY_MSG_UP, 'Y', t += 5), KeyMessageResult::Continue);  // past the limit: ignored
    EXPECT_EQ(Key(KEY_MSG_DOWN, 'Z', t += 5), KeyMessageResult::Continue);
    // 216 events with a pause line between each two: 216 + 215 = 431 lines.
    EXPECT_EQ(view.LineCount(), 2 * 216 - 1);
    Toggle();
    const MacroRecord& r = program.macros.macros[1];
    EXPECT_EQ(r.eventCount, 216);
    // The last two slots hold the press of X and its release; the refused Y between them took no
    // slot.
    EXPECT_EQ(r.events[214].virtualKey, 'X');
    EXPECT_EQ(r.events[215].virtualKey, 'X');
    EXPECT_EQ(r.events[215].action, ACTION_UP);
}

// Nine keys, A to I, may be held at once. J is the tenth and is refused, and because it was not
// noted as held, its release is turned away too.
TEST_F(RecorderTest, ATenthHeldKeyIsRefusedAndItsReleaseToo) {
    Toggle();
    for (uint32_t k = 0; k < 9; ++k) ASSERT_EQ(Key(KEY_MSG_DOWN, 'A' + k, k), KeyMessageResult::Continue);
    EXPECT_EQ(Key(KEY_MSG_DOWN, 'J', 20), END);
    EXPECT_EQ(Key(KEY_MSG_UP, 'J', 30), END);
    EXPECT_EQ(Key(KEY_MSG_UP, 'E', 40), KeyMessageResult::Continue);  // from the middle of the held keys
    EXPECT_EQ(Key(KEY_MSG_DOWN, 'J', 50), KeyMessageResult::Continue);  // its place is free again
    const RecorderState& s = program.editing.recorder;
    ASSERT_EQ(s.heldCount, 9);
    EXPECT_EQ(std::vector<uint8_t>(s.heldKeys, s.heldKeys + 9),
              (std::vector<uint8_t>{'A', 'B', 'C', 'D', 'F', 'G', 'H', 'I', 'J'}));
}

TEST_F(RecorderTest, NothingIsTakenWhileNotRecording) {
    EXPECT_EQ(Key(KEY_MSG_DOWN, VK_A, 0), KeyMessageResult::Continue);
    EXPECT_EQ(view.lines.size(), 1u);
    // A key typed before the start is not remembered, so it cannot make the first press of a
    // recording look like a repeat.
    EXPECT_EQ(program.editing.recorder.lastKey, 0u);
}

// A recording watched by raw input. Ticks and the UTC time of day run alike.
class RecorderWatchTest : public RecorderTest {
protected:
    RecorderWatchTest() { watch.raw = &raw; }
    // Handing over the watch is what brings raw input into the recording: the start registers it
    // and the stop unregisters it.
    void Start() { ToggleRecording(program, view, hook, &watch, 0); }
    void Stop(uint32_t at) {
        clock.startOfDayMs = at;
        ToggleRecording(program, view, hook, &watch, at);
    }
    // A key typed at t: the hook's call and its posted message while the
    // hook is alive (a program's key only when the hook takes those), and
    // raw input's report of it.
    void Typed(uint32_t kind, uint8_t key, uint32_t t, bool injected = false) {
        clock.startOfDayMs = t;
        const WitnessKey k{kind, key, 0, injected, t};
        // The order of the conditions matters. OnHookKey must hear of each key a living hook sees,
        // including a program's key that is then not recorded; otherwise raw input's report of
        // that key would have no match and would look like one the hook missed.
        if (hook.alive && watch.witness.OnHookKey(k) && (!injected || hook.takesInjected))
            RecordWindowKey(program, view, &watch, kind, key, true);
        // Raw input reports the key in any case, after the hook has had its turn. With the hook
        // dead this is the only trace of the key.
        RawKeySeen(program, watch, k, t);
    }
    // Plays the part of the timer that looks whether keys are still waiting for the hook.
    void Due(uint32_t t) {
        clock.startOfDayMs = t;
        WitnessDue(program, view, hook, watch, t);
    }

    FakeRaw raw;
    HookWatch watch;
};

// B is typed at 1300 with the hook dead, so the check falls due 200 ms later, at 1500. B's events
// are recorded only then, yet with their own times: 200 after A's release, 50 while held and 350
// until C at 1700.
TEST_F(RecorderWatchTest, AHookRemovedBehindItsBackIsPutBackAndNoKeyIsLost) {
    Start();
    EXPECT_TRUE(raw.registered);
    Typed(KEY_MSG_DOWN, 'A', 1000);
    Typed(KEY_MSG_UP, 'A', 1100);
    hook.alive = false;  // Windows removed it
    Typed(KEY_MSG_DOWN, 'B', 1300);
    Typed(KEY_MSG_UP, 'B', 1350);
    EXPECT_EQ(watch.witness.NextDue(), 1500u);
    Due(1499);
    EXPECT_EQ(hook.installCalls, 1) << "not before the window has passed";
    Due(1500);
    EXPECT_EQ(hook.installCalls, 2);
    EXPECT_TRUE(hook.alive);
    EXPECT_EQ(program.editing.recorderNote.load(), RECORDER_NOTE_HOOK_PUT_BACK);
    EXPECT_GE(ui.Repaints(), 1);
    Typed(KEY_MSG_DOWN, 'C', 1700);
    Typed(KEY_MSG_UP, 'C', 1760);
    // C came through both the hook and raw input, so nothing is waiting and the hook is not
    // installed a third time.
    Due(2000);
    Stop(2100);
    EXPECT_EQ(hook.installCalls, 2) << "once for the burst";
    EXPECT_FALSE(hook.installed);
    EXPECT_FALSE(raw.registered);
    // B with the pauses it was typed with, not those of its late recording.
    EXPECT_EQ(Events(1), (std::vector<Event>{{'A', 1, 100}, {'A', 2, 200}, {'B', 1, 50}, {'B', 2, 350}, {'C', 1, 60},
                                             {'C', 2, 30}}));
    EXPECT_EQ(view.lines[7], L"    350ms");
    EXPECT_EQ(program.editing.downEventCount.load(), 3);

    Start();
    EXPECT_EQ(program.editing.recorderNote.load(), RECORDER_NOTE_NONE) << "the next recording starts afresh";
}

// Runs the same typing twice. A is a program's key seen by the hook, B a program's key the hook
// missed, and C a key of the keyboard, missed as well. The choice must hold for both ways in:
// without it only C is recorded, alone and so with a pause of 0; with it all five events are, 10,
// 90, 10 and 10 ms apart.
TEST_F(RecorderWatchTest, KeysSentByProgramsAreRecordedOnlyWhenChosen) {
    for (const uint8_t include : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int(include));
        program.editing.recordInjected = include;
        Start();
        EXPECT_EQ(hook.takesInjected, include != 0);
        Typed(KEY_MSG_DOWN, 'A', 1000, true);  // through the hook
        Typed(KEY_MSG_UP, 'A', 1010, true);
        // The program's key reaching the window itself is the witness's.
        EXPECT_EQ(RecordWindowKey(program, view, &watch, KEY_MSG_DOWN, 'A', false), KeyMessageResult::Swallow);
        hook.alive = false;
        Typed(KEY_MSG_DOWN, 'B', 1100, true);  // missed by the hook
        Typed(KEY_MSG_UP, 'B', 1110, true);
        Typed(KEY_MSG_DOWN, 'C', 1120);
        // Later than 200 ms after the first missed key, so the waiting keys are recorded here and
        // the hook is put back for the next round.
        Due(1400);
        Stop(1500);
        if (include)
            EXPECT_EQ(Events(1), (std::vector<Event>{{'A', 1, 10}, {'A', 2, 90}, {'B', 1, 10}, {'B', 2, 10}, {'C', 1, 30}}));
        else
            EXPECT_EQ(Events(1), (std::vector<Event>{{'C', 1, 0}}));
    }
}

TEST_F(RecorderWatchTest, AHookThatCannotBePutBackEndsTheRecordingAndKeepsTheMacro) {
    // Copied before the start, because the start empties the macro. The comparison below needs the
    // content from before.
    const MacroRecord before = program.macros.macros[1];
    Start();
    Typed(KEY_MSG_DOWN, 'A', 1000);
    hook.alive = false;
    // Set after the start, so the first install succeeds and only the attempt to put the hook back
    // fails.
    hook.failInstall = true;
    Typed(KEY_MSG_UP, 'A', 1100);
    Due(1300);
    EXPECT_EQ(program.editing.isRecording.load(), 0);
    EXPECT_EQ(EncodeMacroBytes(program.macros.macros[1]), EncodeMacroBytes(before)) << "nothing half-recorded";
    // The old macro has three events, which the list shows with two pauses between them: 3 + 2 = 5
    // lines.
    EXPECT_EQ(view.lines.size(), 5u) << "the list shows the macro as it is";
    EXPECT_EQ(ui.Messages(), std::vector<std::wstring>{EnglishText(TextId::RecordingStoppedNoHook)});
    EXPECT_FALSE(raw.registered);
    EXPECT_FALSE(hook.installed);
    EXPECT_EQ(program.editing.recorderNote.load(), RECORDER_NOTE_NONE);

    // The failure leaves no state behind that would block the recorder: once the hook can be
    // installed again, one toggle starts a recording.
    hook.failInstall = false;
    Start();
    EXPECT_EQ(program.editing.isRecording.load(), 1) << "a new recording can start";
    EXPECT_TRUE(hook.installed);
}

// The stop at 1100 comes before the check that would be due at 1250. The stop itself therefore has
// to take in the waiting release, with its true pause of 1050 - 1000 = 50.
TEST_F(RecorderWatchTest, KeysTheHookMissedJustBeforeTheStopAreRecorded) {
    Start();
    Typed(KEY_MSG_DOWN, 'A', 1000);
    hook.alive = false;
    Typed(KEY_MSG_UP, 'A', 1050);
    Stop(1100);
    EXPECT_EQ(hook.installCalls, 1) << "no reinstall for a recording that ends";
    EXPECT_EQ(Events(1), (std::vector<Event>{{'A', 1, 50}, {'A', 2, 30}}));
}

// When raw input cannot be registered, a key that reaches the window outside the hook is recorded
// directly; with raw input present the window swallows it and leaves it to the witness. B's
// release has no press and adds nothing, and with no witness the dead hook goes unnoticed, so no
// second install happens.
TEST_F(RecorderWatchTest, WithoutRawInputTheKeyboardsOwnKeysAreRecordedAsBefore) {
    raw.failRegister = true;
    Start();
    clock.startOfDayMs = 1000;
    EXPECT_EQ(RecordWindowKey(program, view, &watch, KEY_MSG_DOWN, 'A', false), KeyMessageResult::Continue);
    Typed(KEY_MSG_UP, 'B', 1100);  // raw input is not there: nothing waits
    hook.alive = false;
    Due(2000);
    Stop(2100);
    EXPECT_EQ(hook.installCalls, 1);
    EXPECT_EQ(Events(1), (std::vector<Event>{{'A', 1, 0}}));
}

// The call returns the time since the last event and also stores the current time as the new last
// one. Only the returned value is capped: after 70000 ms it returns 65535 but stores 70000. From
// 86399900 to 100 it adds the day of 86400000 ms and gets 200, while two equal times give 0, not a
// whole day.
TEST_F(RecorderTest, ElapsedMeasuresAcrossMidnightAndCaps) {
    struct Case {
        uint32_t last, now, expected;
    } cases[] = {{1000, 1250, 250}, {86399900, 100, 200}, {0, 70000, 65535}, {86399999, 86399999, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.last << " -> " << c.now);
        program.editing.recorder.lastEventTimeMs = static_cast<int32_t>(c.last);
        clock.startOfDayMs = c.now;
        EXPECT_EQ(ElapsedSinceLastEvent(program), c.expected);
        EXPECT_EQ(program.editing.recorder.lastEventTimeMs, static_cast<int32_t>(c.now));
    }
}

}  // namespace
}  // namespace kdx
