/*
 * Runs PlayMacro against a fake clock and fake input, and checks which events come out and how
 * long playback waits. SetMacro fills a macro record; PlayMacro is then called directly, or
 * PerformButtonFunction starts it on a thread that does its work once RunPending is called. Each
 * macro event carries the pause that follows it, so the inputs and the clock together show what
 * was played.
 */
#include <gtest/gtest.h>

#include "device/listener.h"
#include "device_fixture.h"

namespace kdx {
namespace {

using fakes::FakeClock;
using fakes::FakeInput;
using testing::DeviceWorld;
using Events = std::vector<FakeInput::Event>;

constexpr uint32_t EXT = InputPort::KEY_EXTENDED, UP = InputPort::KEY_UP;
FakeInput::Event K(uint8_t vk, uint8_t scan, uint32_t flags) { return FakeInput::KeyEvent(vk, scan, flags); }
FakeInput::Event M(uint32_t flags) { return FakeInput::MouseEvent(flags); }

// Replaces the whole record under the program's lock, so nothing of an older macro survives in it.
// The events must fit the record and its 8-bit count. macroCount only grows here: storing index 2
// in an empty table makes it 3.
void SetMacro(Program& program, int index, std::vector<MacroEvent> events, uint8_t repeatMode = 0,
              uint16_t repeatCount = 0) {
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    MacroRecord& r = program.macros.macros[index];
    r = MacroRecord{};
    r.repeatMode = repeatMode;
    r.repeatCount = repeatCount;
    r.eventCount = static_cast<uint8_t>(events.size());
    std::copy(events.begin(), events.end(), r.events.begin());
    if (program.macros.macroCount <= index) program.macros.macroCount = static_cast<int16_t>(index + 1);
}

TEST(PlayMacroTest, KeysGetTheirScanCodesAndExtendedFlagMouseKeysGoToTheMouse) {
    DeviceWorld w;
    SetMacro(w.program, 0,
             {{0x2C, ACTION_DOWN, 1},   // print screen: fixed scan 0x37, extended
              {0x13, ACTION_DOWN, 2},   // pause: fixed scan 0x45
              {0x5B, ACTION_UP, 3},     // left Windows: fixed scan 0x5B, extended
              {'A', ACTION_DOWN, 4},    // mapped scan, not extended
              {0xA1, ACTION_UP, 5},     // right shift: extended
              {0x25, ACTION_DOWN, 6},   // left arrow: extended
              {0xF0, ACTION_DOWN, 7},
              {0xF0, ACTION_UP, 8},
              {0xF1, ACTION_DOWN, 9},
              {0xF1, ACTION_UP, 10},
              {0xF2, ACTION_DOWN, 11},
              {0xF7, ACTION_UP, 12},    // any key above 0xF1 is the middle button
              {'A', 3, 13},             // neither press nor release: no input, still a pause
              {'A', ACTION_UP, 0}});
    PlayMacro(w.program, 0);
    const Events expected = {K(0x2C, 0x37, EXT), K(0x13, 0x45, 0), K(0x5B, 0x5B, EXT | UP), K('A', 0x1E, 0),
                             K(0xA1, 0x36, EXT | UP), K(0x25, 0x4B, EXT),
                             M(InputPort::MOUSE_LEFT_DOWN), M(InputPort::MOUSE_LEFT_UP),
                             M(InputPort::MOUSE_RIGHT_DOWN), M(InputPort::MOUSE_RIGHT_UP),
                             M(InputPort::MOUSE_MIDDLE_DOWN), M(InputPort::MOUSE_MIDDLE_UP), K('A', 0x1E, UP)};
    EXPECT_EQ(w.input.Events(), expected);
    std::vector<FakeClock::Pause> pauses;
    // Each of the 14 events asks for its pause, the one with action 3 and the one of 0 ms
    // included, though just 13 inputs are sent.
    for (uint32_t ms = 1; ms <= 13; ++ms) pauses.push_back({ms, true});
    pauses.push_back({0, true});
    EXPECT_EQ(w.clock.Pauses(), pauses);
    EXPECT_TRUE(w.clock.PrecisePausesBracketed());
    EXPECT_EQ(w.clock.PreciseDepth(), 0);
    // The middle button went down with 0xF2 and up with 0xF7; both stand for the same button, so
    // none is left held.
    EXPECT_TRUE(w.input.ButtonsDown().empty());
}

TEST(PlayMacroTest, RepeatRules) {
    struct Case {
        const char* name;
        uint8_t repeatMode;
        uint16_t repeatCount;
        int events;
        size_t expectedInputs;
    };
    const Case cases[] = {
        {"mode_0_plays_once_whatever_the_count", 0, 7, 2, 2},
        {"mode_1_plays_count_times", 1, 3, 2, 6},
        {"mode_1_count_0_does_nothing", 1, 0, 2, 0},
        {"no_events_no_input_no_pause", 1, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceWorld w;
        std::vector<MacroEvent> events;
        for (int i = 0; i < c.events; ++i) events.push_back({'B', static_cast<uint8_t>(i % 2 ? ACTION_UP : ACTION_DOWN), 10});
        SetMacro(w.program, 2, events, c.repeatMode, c.repeatCount);
        PlayMacro(w.program, 2);
        EXPECT_EQ(w.input.Events().size(), c.expectedInputs);
        // Each input here is followed by 10 ms: three plays of two events give 6 inputs and 60 ms,
        // while mode 0 ignores its count of 7 and ends at 20 ms.
        EXPECT_EQ(w.clock.NowMs(), 10 * c.expectedInputs) << "the sum of the pauses times the plays";
    }
}

TEST(PlayMacroTest, OnlyMacrosBelowTheCountPlayFromAButton) {
    DeviceWorld w;
    SetMacro(w.program, 0, {{'C', ACTION_DOWN, 0}, {'C', ACTION_UP, 0}});
    ProfileSettings s = FactoryProfile1();
    // Buttons count from 1 and this table from 0, so button 3 runs this entry. Button 4 asks for
    // macro 1, which does not play because macroCount is 1.
    s.keyFunction[2] = FN_MACRO_BASE + 0;
    s.keyFunction[3] = FN_MACRO_BASE + 1;
    s.keyFunction[4] = FN_MACRO_LAST;
    // Codes at the ends of the 32-bit range are no macro (code - 41 must not
    // overflow on the way; the sanitizer build checks that).
    s.keyFunction[5] = INT32_MIN;
    // Less FN_MACRO_BASE this would be INT32_MIN - 1, just below the 32-bit range.
    s.keyFunction[6] = INT32_MIN + FN_MACRO_BASE - 1;
    s.keyFunction[7] = INT32_MAX;
    w.Start(s);
    for (int button : {4, 5, 6, 7, 8}) PerformButtonFunction(w.program, button);
    w.threads.RunPending();
    EXPECT_TRUE(w.input.Events().empty());
    EXPECT_EQ(w.threads.StartedCount(), 0u);
    PerformButtonFunction(w.program, 3);
    EXPECT_TRUE(w.input.Events().empty()) << "the macro plays on a thread of its own";
    w.threads.RunPending();
    EXPECT_EQ(w.input.Events().size(), 2u);
    PlayMacro(w.program, MAX_MACROS);  // never past the table
    PlayMacro(w.program, -1);
    EXPECT_EQ(w.input.Events().size(), 2u);
}

TEST(PlayMacroTest, PlaysTheRecordAsItWasWhenPlaybackBegan) {
    DeviceWorld w;
    SetMacro(w.program, 0, {{'D', ACTION_DOWN, 10}, {'D', ACTION_UP, 10}, {'E', ACTION_DOWN, 10}, {'E', ACTION_UP, 10}});
    // The window edits the macro while it plays.
    w.clock.onSleep = [&](uint64_t) { SetMacro(w.program, 0, {{'Q', ACTION_DOWN, 99}}); };
    PlayMacro(w.program, 0);
    const Events expected = {K('D', 0x20, 0), K('D', 0x20, UP), K('E', 0x12, 0), K('E', 0x12, UP)};
    EXPECT_EQ(w.input.Events(), expected);
    EXPECT_EQ(w.clock.NowMs(), 40u);
}

}  // namespace
}  // namespace kdx
