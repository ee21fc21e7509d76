// Macro playback beside the listener: what a press of a macro's button does
// while another plays, what a stop lets go of, repeat until stopped, and the
// random variation of pauses.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "device/host_actions.h"
#include "device/listener.h"
#include "device/macro_player.h"
#include "device/push.h"
#include "device_fixture.h"
#include "macro/macro_digits.h"

namespace kdx {
namespace {

using fakes::FakeInput;
using testing::DeviceWorld;
using testing::Input;
using Events = std::vector<FakeInput::Event>;

// In these events a flag value of 0 is a key press and UP is its release.
constexpr uint32_t UP = InputPort::KEY_UP;
FakeInput::Event K(uint8_t vk, uint8_t scan, uint32_t flags) { return FakeInput::KeyEvent(vk, scan, flags); }
FakeInput::Event M(uint32_t flags) { return FakeInput::MouseEvent(flags); }

constexpr int MACRO_BUTTON_A = 3;  // plays macro 0
constexpr int MACRO_BUTTON_B = 4;  // plays macro 1

// Writes one macro under the program's lock, since playback and listener threads may be using the
// table. The record is reset first so nothing from earlier content remains. The macro count is
// raised if needed to cover the index and is not lowered.
void SetMacro(Program& program, int index, std::vector<MacroEvent> events, uint8_t repeatMode = REPEAT_ONCE,
              uint16_t repeatCount = 1, uint16_t variation = 0) {
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    MacroRecord& r = program.macros.macros[index];
    r = MacroRecord{};
    r.repeatMode = repeatMode;
    r.repeatCount = repeatCount;
    r.variationMs = variation;
    r.eventCount = static_cast<uint8_t>(events.size());
    std::copy(events.begin(), events.end(), r.events.begin());
    if (program.macros.macroCount <= index) program.macros.macroCount = static_cast<int16_t>(index + 1);
}

// Buttons 3 and 4 play macros 0 and 1; pushed and activated.
void StartWithMacroButtons(DeviceWorld& w) {
    ProfileSettings s = FactoryProfile1();
    // Button numbers count from 1 while the function table counts from 0, hence the subtraction.
    // The macro index is added to FN_MACRO_BASE.
    s.keyFunction[MACRO_BUTTON_A - 1] = FN_MACRO_BASE;
    s.keyFunction[MACRO_BUTTON_B - 1] = FN_MACRO_BASE + 1;
    w.Start(s);
    ApplyConfiguration(w.program);
    w.program.config.activation.driverActive = 1;
    // Drops the reports made by the setup, so a test that counts reports sees just those it
    // caused.
    w.mouse.ClearReports();
}

TEST(MacroPlayerTest, PressDecisions) {
    const struct {
        const char* name;
        int playing, pressed;
        // The first flag stops the playing macro and the second starts the pressed one; -1 stands
        // for no macro on either side. A replacement sets both, while a macro's own button sets
        // just the stop.
        MacroPressDecision decision;
    } cases[] = {
        {"nothing_plays_the_pressed_one_starts", -1, 3, {false, true}},
        {"its_own_button_stops_it", 3, 3, {true, false}},
        {"another_button_replaces_it", 3, 5, {true, true}},
        {"no_macro_pressed_nothing_plays", -1, -1, {false, false}},
        {"no_macro_pressed_stops_the_playing_one", 2, -1, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecideMacroPress(c.playing, c.pressed), c.decision);
    }
}

TEST(MacroPlayerTest, RepeatModesAndTheirRecordBytes) {
    const struct {
        uint8_t mode;
        uint16_t count;
        // Playing once ignores the count, so 7 still gives one play, and repeating until stopped
        // ignores it as well. Repeating a number of times takes the count as it is, so 0 gives no
        // play at all.
        int64_t plays;
    } cases[] = {{REPEAT_ONCE, 7, 1},
                 {REPEAT_TIMES, 3, 3},
                 {REPEAT_TIMES, 0, 0},
                 {REPEAT_UNTIL_STOPPED, 0, PLAYS_UNTIL_STOPPED},
                 {REPEAT_UNTIL_STOPPED, 9, PLAYS_UNTIL_STOPPED},
                 {7, 4, 4}};  // any other mode repeats, as an older reader plays mode 2 too
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        MacroRecord r;
        r.repeatMode = c.mode;
        r.repeatCount = c.count;
        EXPECT_EQ(PlaysOf(r), c.plays);
        // The mode is byte 40 of the record; the digits keep it whole.
        const MacroBytes bytes = EncodeMacroBytes(r);
        EXPECT_EQ(bytes[40], c.mode);
        // Goes through bytes and digits and back, so even the unknown mode 7 must survive without
        // being rejected or changed.
        const MacroRecord back = DecodeMacroBytes(DecodeMacroDigits(EncodeMacroDigits(bytes)));
        EXPECT_EQ(back.repeatMode, c.mode);
        EXPECT_EQ(back.repeatCount, c.count);
    }
}

TEST(MacroPlayerTest, VariationStaysWithinItsBoundsAndASeedRepeatsIt) {
    for (uint16_t variation : {0, 1, 10, 500}) {
        for (uint16_t delay : {0, 5, 100, 65535}) {
            SCOPED_TRACE(std::to_string(variation) + " around " + std::to_string(delay));
            // Two generators share a seed and are drawn in step, which must give equal values; the
            // third has a neighbouring seed and should drift away from them.
            PauseVariation a(variation, 42), b(variation, 42), other(variation, 43);
            // The lower bound stops at 0: a variation of 10 around 5 allows 0 to 15, and around
            // 100 it allows 90 to 110. The upper bound may pass 16 bits, as 65535 with 500 reaches
            // 66035.
            const int64_t low = std::max<int64_t>(0, int64_t(delay) - variation);
            const int64_t high = int64_t(delay) + variation;
            bool lowSeen = false, highSeen = false, differs = false;
            for (int i = 0; i < 4000; ++i) {
                const uint32_t v = a.Vary(delay);
                ASSERT_EQ(v, b.Vary(delay)) << "the same seed gives the same pauses";
                // After the first difference the short circuit stops drawing from the third
                // generator, which is enough because one difference settles the question.
                differs = differs || v != other.Vary(delay);
                ASSERT_GE(int64_t(v), low);
                ASSERT_LE(int64_t(v), high);
                lowSeen = lowSeen || v == low;
                highSeen = highSeen || v == high;
            }
            // A variation of 10 has 21 possible offsets, so 4000 draws should meet both ends. One
            // of 500 has 1001, where a missed end would say little.
            if (variation <= 10) {
                EXPECT_TRUE(lowSeen) << "never below 0: the pauses that would be are 0";
                EXPECT_TRUE(highSeen);
            }
            // Without variation each pause equals its delay whatever the seed, so different seeds
            // must agree; with any variation they must part.
            EXPECT_EQ(differs, variation != 0);
        }
    }
}

// A macro that holds several keys and buttons at once, stopped by a second
// press of its button in the pause after each event in turn: the events up
// to the stop, then the release of everything still held, newest first.
TEST(MacroPlayerTest, ASecondPressReleasesWhatIsHeldWhereverItStops) {
    const uint8_t LSHIFT = 0xA0;
    // Every event has a pause after it, even the last, so the macro can be stopped after each one.
    const std::vector<MacroEvent> events = {
        {LSHIFT, ACTION_DOWN, 10},   {'A', ACTION_DOWN, 10},       {VK_MOUSE_LEFT, ACTION_DOWN, 10},
        {'A', ACTION_UP, 10},        {VK_MOUSE_RIGHT, ACTION_DOWN, 10}, {LSHIFT, ACTION_UP, 10},
        {VK_MOUSE_LEFT, ACTION_UP, 10}, {VK_MOUSE_RIGHT, ACTION_UP, 10}};
    const Events played = {K(LSHIFT, 0x2A, 0), K('A', 0x1E, 0), M(InputPort::MOUSE_LEFT_DOWN), K('A', 0x1E, UP),
                           M(InputPort::MOUSE_RIGHT_DOWN), K(LSHIFT, 0x2A, UP), M(InputPort::MOUSE_LEFT_UP),
                           M(InputPort::MOUSE_RIGHT_UP)};
    const FakeInput::Event shiftUp = K(LSHIFT, 0x2A, UP), aUp = K('A', 0x1E, UP),
                           leftUp = M(InputPort::MOUSE_LEFT_UP), rightUp = M(InputPort::MOUSE_RIGHT_UP);
    // Entry k lists what events 0 to k leave held, the latest press first. After event 3, A is
    // already up again, so the left button and then shift are released; after event 4 the right
    // button comes before both. After event 7 nothing is held.
    const Events releases[] = {{shiftUp},
                               {aUp, shiftUp},
                               {leftUp, aUp, shiftUp},
                               {leftUp, shiftUp},
                               {rightUp, leftUp, shiftUp},
                               {rightUp, leftUp},
                               {rightUp},
                               {}};
    for (size_t k = 0; k < events.size(); ++k) {
        SCOPED_TRACE("stopped after event " + std::to_string(k));
        DeviceWorld w;
        StartWithMacroButtons(w);
        SetMacro(w.program, 0, events);
        int pauses = 0;
        w.clock.onSleep = [&](uint64_t) {
            // The hook runs inside the pause, so the second press arrives while the macro is
            // playing. Counting from 0 makes pause k the one after event k.
            if (pauses++ == int(k)) PerformButtonFunction(w.program, MACRO_BUTTON_A);
        };
        PerformButtonFunction(w.program, MACRO_BUTTON_A);
        // The macro counts as playing from the moment of the press, before its thread has run;
        // RunPending then runs that thread.
        EXPECT_EQ(PlayingMacro(w.program), 0);
        w.threads.RunPending();
        // Takes the events up to and including k, then the releases that the stop has to add.
        Events expected(played.begin(), played.begin() + long(k) + 1);
        expected.insert(expected.end(), releases[k].begin(), releases[k].end());
        EXPECT_EQ(w.input.Events(), expected);
        EXPECT_TRUE(w.input.KeysDown().empty());
        EXPECT_TRUE(w.input.ButtonsDown().empty());
        EXPECT_EQ(PlayingMacro(w.program), -1);
        EXPECT_EQ(w.clock.PreciseDepth(), 0);
    }
}

TEST(MacroPlayerTest, EveryInterruptionStopsThePlayingMacroAndReleases) {
    const struct {
        const char* name;
        std::function<void(Program&)> interrupt;
    } cases[] = {
        {"unplugged", [](Program& p) { InterruptHostActions(p, InterruptReason::Unplugged); }},
        {"session_locked", [](Program& p) { InterruptHostActions(p, InterruptReason::SessionLocked); }},
        {"profile_changed", [](Program& p) { InterruptHostActions(p, InterruptReason::ProfileChanged); }},
        {"exiting", [](Program& p) { InterruptHostActions(p, InterruptReason::Exiting); }},
        {"another_profile_pushed",
         [](Program& p) {
             // Changing the profile number first is what makes this push an interruption; pushing
             // the same profile again leaves the macro playing.
             p.config.currentProfile = 2;
             ApplyConfiguration(p);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceWorld w;
        StartWithMacroButtons(w);
        // The interruption comes in the pause after A goes down. As the macro repeats until
        // stopped, playback ends here just because the interruption stopped it.
        SetMacro(w.program, 0, {{'A', ACTION_DOWN, 30000}, {'A', ACTION_UP, 0}}, REPEAT_UNTIL_STOPPED);
        w.clock.onSleep = [&](uint64_t) { c.interrupt(w.program); };
        PerformButtonFunction(w.program, MACRO_BUTTON_A);
        w.threads.RunPending();
        EXPECT_EQ(w.input.Events(), (Events{K('A', 0x1E, 0), K('A', 0x1E, UP)}));
        EXPECT_EQ(PlayingMacro(w.program), -1);
    }
}

TEST(MacroPlayerTest, PushingTheSameProfileAgainLetsTheMacroPlayOn) {
    DeviceWorld w;
    StartWithMacroButtons(w);
    SetMacro(w.program, 0, {{'A', ACTION_DOWN, 10}, {'A', ACTION_UP, 10}});
    // Pushes the unchanged profile in each pause, without first choosing another one.
    w.clock.onSleep = [&](uint64_t) { ApplyConfiguration(w.program); };
    PerformButtonFunction(w.program, MACRO_BUTTON_A);
    w.threads.RunPending();
    EXPECT_EQ(w.input.Events(), (Events{K('A', 0x1E, 0), K('A', 0x1E, UP)}));
}

TEST(MacroPlayerTest, AtTheEndNothingStartsAndNothingMoreIsPressed) {
    DeviceWorld w;
    StartWithMacroButtons(w);
    SetMacro(w.program, 0, {{'A', ACTION_DOWN, 10}, {'B', ACTION_DOWN, 10}});
    SetMacro(w.program, 1, {{'C', ACTION_DOWN, 10}});
    // The program ends while the playback thread has not run yet.
    PerformButtonFunction(w.program, MACRO_BUTTON_A);
    // Comes between the start of the thread and its first run, so macro 0 must notice the stop
    // before its first event. The next press must not start macro 1 either.
    InterruptHostActions(w.program, InterruptReason::Exiting);
    PerformButtonFunction(w.program, MACRO_BUTTON_B);
    w.threads.RunPending();
    EXPECT_TRUE(w.input.Events().empty());
    EXPECT_EQ(PlayingMacro(w.program), -1);
    // A key still held from before is let go, and a press after the end dropped.
    w.program.macroInput.Key('D', 0, 0);
    EXPECT_TRUE(w.input.Events().empty());
}

TEST(MacroPlayerTest, AnotherMacrosButtonStopsTheOneLetsGoAndStartsTheOther) {
    DeviceWorld w;
    StartWithMacroButtons(w);
    SetMacro(w.program, 0, {{'A', ACTION_DOWN, 30000}, {'A', ACTION_UP, 10}});
    SetMacro(w.program, 1, {{'B', ACTION_DOWN, 10}, {'B', ACTION_UP, 10}});
    bool pressed = false;
    w.clock.onSleep = [&](uint64_t) {
        // The hook also runs in macro 1's own pauses. A second press of its button would stop
        // macro 1, so the press is made once.
        if (!pressed) PerformButtonFunction(w.program, MACRO_BUTTON_B);
        pressed = true;
    };
    // Compared with a starting count, so threads begun during setup do not matter. Each of the two
    // macros then adds one.
    const size_t threadsBefore = w.threads.StartedCount();
    PerformButtonFunction(w.program, MACRO_BUTTON_A);
    w.threads.RunPending();  // macro 0 until the press, then macro 1
    w.threads.RunPending();
    // A is released before B goes down, so keys of the two macros are not held together.
    EXPECT_EQ(w.input.Events(), (Events{K('A', 0x1E, 0), K('A', 0x1E, UP), K('B', 0x30, 0), K('B', 0x30, UP)}));
    EXPECT_EQ(w.threads.StartedCount(), threadsBefore + 2);
    EXPECT_EQ(PlayingMacro(w.program), -1);
}

TEST(MacroPlayerTest, RepeatUntilStoppedRunsUntilItsButtonIsPressedAgain) {
    DeviceWorld w;
    StartWithMacroButtons(w);
    SetMacro(w.program, 0, {{'A', ACTION_DOWN, 5}, {'A', ACTION_UP, 5}}, REPEAT_UNTIL_STOPPED, 1);
    int pauses = 0;
    w.clock.onSleep = [&](uint64_t) {
        // Each round has two events and two pauses of 5 ms. The 1000th pause therefore follows the
        // release in round 500, giving 1000 events in 5000 ms with nothing left to let go.
        if (++pauses == 1000) PerformButtonFunction(w.program, MACRO_BUTTON_A);
    };
    PerformButtonFunction(w.program, MACRO_BUTTON_A);
    w.threads.RunPending();
    const Events events = w.input.Events();
    ASSERT_EQ(events.size(), 1000u) << "500 rounds, far past its repeat count";
    EXPECT_EQ(events.back(), K('A', 0x1E, UP));
    EXPECT_EQ(w.clock.NowMs(), 5000u);

    // Without pauses a round still waits a millisecond before the next.
    DeviceWorld z;
    StartWithMacroButtons(z);
    SetMacro(z.program, 0, {{'A', ACTION_DOWN, 0}, {'A', ACTION_UP, 0}}, REPEAT_UNTIL_STOPPED);
    z.clock.onSleep = [&](uint64_t now) {
        // The clock moves on by one millisecond a round, so it shows 10 in the wait after the
        // tenth round: ten rounds of two events make 20. That wait is also what gives the hook a
        // chance to press the button.
        if (now == 10) PerformButtonFunction(z.program, MACRO_BUTTON_A);
    };
    PerformButtonFunction(z.program, MACRO_BUTTON_A);
    z.threads.RunPending();
    EXPECT_EQ(z.input.Events().size(), 20u);
}

TEST(MacroPlayerTest, PausesVaryWithinTheMacrosVariationTheSameWayForTheSameSeed) {
    // Each call builds a new world, so the seed is the one thing that differs between runs. It is
    // set before the press that starts playback.
    auto pausesOf = [](uint64_t seed) {
        DeviceWorld w;
        StartWithMacroButtons(w);
        SeedMacroVariation(w.program, seed);
        std::vector<MacroEvent> events;
        for (int i = 0; i < 40; ++i) events.push_back({'A', uint8_t(i % 2 ? ACTION_UP : ACTION_DOWN), 20});
        SetMacro(w.program, 0, events, REPEAT_ONCE, 1, 15);
        PerformButtonFunction(w.program, MACRO_BUTTON_A);
        w.threads.RunPending();
        std::vector<uint32_t> pauses;
        for (const auto& p : w.clock.Pauses()) pauses.push_back(p.ms);
        return pauses;
    };
    const std::vector<uint32_t> a = pausesOf(7);
    // One pause for each of the 40 events, the one after the last included.
    ASSERT_EQ(a.size(), 40u);
    EXPECT_EQ(pausesOf(7), a);
    EXPECT_NE(pausesOf(8), a);
    // A delay of 20 with a variation of 15 must stay between 5 and 35.
    for (uint32_t p : a) {
        EXPECT_GE(p, 5u);
        EXPECT_LE(p, 35u);
    }
    EXPECT_NE(std::count(a.begin(), a.end(), 20u), 40) << "varied at all";
}

// A clock whose stoppable pauses really wait (on the steady clock, for a
// signal of the portable kind).
class WaitingClock : public fakes::FakeClock {
public:
    // The qualified call picks the port's own implementation over the fake's, so a pause takes
    // real time and a stop signal from another thread can end it.
    bool SleepPreciseUnless(uint32_t ms, WaitSignal& stop) override { return ClockPort::SleepPreciseUnless(ms, stop); }
};

// Checks the condition about every millisecond and gives up after 20 seconds, so a playback that
// hangs becomes a failed assertion and not a test that runs forever.
template <class Condition>
bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Threads as the system runs them: while a macro sits in a minute's pause,
// the listener carries out a DPI button at once, and a second press of the
// macro's button ends the pause and releases the key.
TEST(MacroPlayerThreadTest, TheListenerKeepsWorkingWhileAMacroPlaysAndASecondPressEndsIt) {
    WaitingClock clock;  // outlives the threads, which the world joins
    DeviceWorld w({}, fakes::FakeThreads::Mode::Real);
    w.program.ports.clock = &clock;
    StartWithMacroButtons(w);
    // The pause of 60 seconds is longer than WaitFor's limit of 20, so the key can come up in time
    // just by a stop, not by the pause running out.
    SetMacro(w.program, 0, {{'A', ACTION_DOWN, 60000}, {'A', ACTION_UP, 0}});
    // The input report names a button by its physical id, so the button number is translated
    // through the table, which counts from 0.
    const uint8_t macroReport = 0xF0 + physicalButtonId[MACRO_BUTTON_A - 1];
    const uint8_t dpiReport = 0xF0 + physicalButtonId[5];  // button 6: DPI cycle in the factory profile

    w.mouse.InjectInput(Input(6, macroReport));
    ASSERT_TRUE(ListenerStep(w.program));
    // Playback runs on its own thread, so the test waits until A is down before it sends the next
    // button.
    ASSERT_TRUE(WaitFor([&] { return w.input.KeysDown().count('A') == 1; }));

    w.mouse.InjectInput(Input(6, dpiReport));
    ASSERT_TRUE(ListenerStep(w.program));
    EXPECT_EQ(w.ReportLines().size(), 1u) << "the DPI report reached the mouse";
    // Macro 0 is still in its pause after the DPI button was handled, so the listener did not wait
    // for it.
    EXPECT_EQ(PlayingMacro(w.program), 0);

    w.mouse.InjectInput(Input(6, macroReport));
    ASSERT_TRUE(ListenerStep(w.program));
    ASSERT_TRUE(WaitFor([&] { return PlayingMacro(w.program) == -1 && w.input.KeysDown().empty(); }));
    EXPECT_EQ(w.input.Events(), (Events{K('A', 0x1E, 0), K('A', 0x1E, UP)}));
}

TEST(MacroPlayerThreadTest, PressesFromSeveralThreadsLeaveNothingHeld) {
    WaitingClock clock;  // outlives the threads, which the world joins
    DeviceWorld w({}, fakes::FakeThreads::Mode::Real);
    w.program.ports.clock = &clock;
    StartWithMacroButtons(w);
    // B is pressed without a release here, as are C and D in the next macro. When playback stops,
    // it is the player that has to let them go.
    SetMacro(w.program, 0, {{'A', ACTION_DOWN, 1}, {'B', ACTION_DOWN, 1}, {'A', ACTION_UP, 1}}, REPEAT_UNTIL_STOPPED);
    SetMacro(w.program, 1, {{'C', ACTION_DOWN, 2}, {'D', ACTION_DOWN, 1}}, REPEAT_UNTIL_STOPPED);
    std::thread other([&] {
        // Depending on how the threads interleave, a press may start, stop or replace a macro. The
        // order of events is therefore not checked, just the state at the end.
        for (int i = 0; i < 200; ++i) PerformButtonFunction(w.program, MACRO_BUTTON_B);
    });
    for (int i = 0; i < 200; ++i) {
        PerformButtonFunction(w.program, MACRO_BUTTON_A);
        // Adds an interruption at presses 0, 50, 100 and 150, so stops also arrive from something
        // other than a button.
        if (i % 50 == 0) InterruptHostActions(w.program, InterruptReason::SessionLocked);
    }
    // Must come before the final interruption, or a late press from the other thread could start a
    // macro again after it.
    other.join();
    InterruptHostActions(w.program, InterruptReason::Unplugged);
    ASSERT_TRUE(WaitFor([&] { return PlayingMacro(w.program) == -1; }));
    // Every playback thread has ended once its successors could start; the
    // last stop has released everything pressed before it.
    ASSERT_TRUE(WaitFor([&] { return w.input.KeysDown().empty(); }));
}

}  // namespace
}  // namespace kdx
