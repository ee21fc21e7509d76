/*
 * Checks that keys and mouse buttons pressed through HeldInput do not stay down. HeldInput passes
 * input on to a port and remembers what is still pressed, so that ReleaseAll or Close can send the
 * missing releases. The table test compares the exact events at a fake port, and two further tests
 * cover closing and a port that is swapped. The last test takes the whole path, from a mouse
 * report through the listener to a shortcut that is interrupted during its hold.
 */
#include <gtest/gtest.h>

#include "device/host_actions.h"
#include "device/listener.h"
#include "device/push.h"
#include "device_fixture.h"
#include "fakes/fake_input.h"
#include "platform/held_input.h"

namespace kdx {
namespace {

using fakes::FakeInput;
using Events = std::vector<FakeInput::Event>;
constexpr uint32_t UP = InputPort::KEY_UP;
constexpr uint32_t EXT = InputPort::KEY_EXTENDED;
FakeInput::Event K(uint8_t vk, uint8_t scan, uint32_t flags) { return FakeInput::KeyEvent(vk, scan, flags); }
FakeInput::Event M(uint32_t flags) { return FakeInput::MouseEvent(flags); }

// What a sender sent, and the releases ReleaseAll must add: the newest first,
// each with its press's scan code and extended flag, nothing released twice.
struct ReleaseCase {
    const char* name;
    Events sent;
    Events releases;
};

class HeldInputReleaseTest : public ::testing::TestWithParam<ReleaseCase> {};

// Sends the case's input, then clears the fake's record so that the next comparison sees the added
// releases alone. The second ReleaseAll shows that the first one also emptied the list of held
// input.
TEST_P(HeldInputReleaseTest, ReleasesWhatIsStillDown) {
    const ReleaseCase& c = GetParam();
    FakeInput system;
    HeldInput held(&system);
    for (const auto& e : c.sent) {
        if (e.kind == FakeInput::Event::Key) held.Key(e.virtualKey, e.scanCode, e.flags);
        else held.Mouse(e.flags);
    }
    EXPECT_EQ(system.Events(), c.sent) << "input passes through unchanged";
    system.Clear();

    EXPECT_EQ(held.ReleaseAll(), static_cast<int>(c.releases.size()));
    EXPECT_EQ(system.Events(), c.releases);
    EXPECT_TRUE(system.KeysDown().empty());
    EXPECT_TRUE(system.ButtonsDown().empty());
    EXPECT_TRUE(held.Holding().empty());
    system.Clear();
    EXPECT_EQ(held.ReleaseAll(), 0) << "a second call has nothing left";
    EXPECT_TRUE(system.Events().empty());
}

// Keys and buttons share one order: Shift, left button, X down is undone as X, left button, Shift.
// A repeated press counts as one held key, and an input released by its sender drops out wherever
// it stood, as the 0xA0 key does while B stays held.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldInputReleaseTest,
    ::testing::Values(
        ReleaseCase{"nothing_sent", {}, {}},
        ReleaseCase{"all_released_already", {K('A', 0x1E, 0), K('A', 0x1E, UP)}, {}},
        ReleaseCase{"newest_first",
                    {K(0x11, 0, 0), K('C', 0x2E, 0)},
                    {K('C', 0x2E, UP), K(0x11, 0, UP)}},
        ReleaseCase{"extended_key_keeps_its_flag_and_scan",
                    {K(0x25, 0x4B, EXT)},
                    {K(0x25, 0x4B, EXT | UP)}},
        ReleaseCase{"auto_repeat_needs_one_release",
                    {K('A', 0x1E, 0), K('A', 0x1E, 0), K('A', 0x1E, 0)},
                    {K('A', 0x1E, UP)}},
        ReleaseCase{"released_one_of_two",
                    {K(0xA0, 0x2A, 0), K('B', 0x30, 0), K(0xA0, 0x2A, UP)},
                    {K('B', 0x30, UP)}},
        ReleaseCase{"mouse_buttons",
                    {M(InputPort::MOUSE_LEFT_DOWN), M(InputPort::MOUSE_MIDDLE_DOWN), M(InputPort::MOUSE_RIGHT_DOWN),
                     M(InputPort::MOUSE_RIGHT_UP)},
                    {M(InputPort::MOUSE_MIDDLE_UP), M(InputPort::MOUSE_LEFT_UP)}},
        ReleaseCase{"keys_and_buttons_interleaved",
                    {K(0x10, 0x2A, 0), M(InputPort::MOUSE_LEFT_DOWN), K('X', 0x2D, 0)},
                    {K('X', 0x2D, UP), M(InputPort::MOUSE_LEFT_UP), K(0x10, 0x2A, UP)}}),
    [](const ::testing::TestParamInfo<ReleaseCase>& i) { return std::string(i.param.name); });

TEST(HeldInput, AfterCloseOnlyReleasesGetThrough) {
    FakeInput system;
    HeldInput held(&system);
    held.Key('A', 0x1E, 0);
    held.Mouse(InputPort::MOUSE_LEFT_DOWN);
    // The result counts the releases sent, here the A key and the left button.
    EXPECT_EQ(held.Close(), 2);
    // After Close a late press is dropped, because nobody would be left to release it.
    held.Key('B', 0x30, 0);                  // a sender that was never waited for
    held.Mouse(InputPort::MOUSE_RIGHT_DOWN);
    held.Key('A', 0x1E, UP);                 // a release still goes out
    EXPECT_TRUE(system.KeysDown().empty());
    EXPECT_TRUE(system.ButtonsDown().empty());
    EXPECT_EQ(system.Events().back(), K('A', 0x1E, UP));
}

TEST(HeldInput, FollowsThePortSlot) {
    FakeInput first, second;
    InputPort* slot = &first;
    // HeldInput gets the address of the pointer, not the port itself, and follows it at each call.
    // The press of A reaches the first port, and after the swap its release reaches the second.
    HeldInput held(&slot);
    held.Key('A', 0x1E, 0);
    slot = &second;
    held.ReleaseAll();
    EXPECT_EQ(first.Events(), Events{K('A', 0x1E, 0)});
    EXPECT_EQ(second.Events(), Events{K('A', 0x1E, UP)});
}

// A copy button's shortcut holds Ctrl+C for a moment; the mouse goes, or the
// program ends, during that hold: nothing stays down.
class ShortcutInterruptTest : public ::testing::TestWithParam<InterruptReason> {};

TEST_P(ShortcutInterruptTest, ShortcutCutOffDuringItsHoldLeavesNothingDown) {
    testing::DeviceWorld w;
    ProfileSettings s = FactoryProfile1();
    s.keyFunction[5] = 1;
    s.keyFunction[2] = 31;  // button 3: copy
    w.Start(s);
    ApplyConfiguration(w.program);
    w.program.config.activation.driverActive = 1;
    w.input.Clear();

    std::set<uint8_t> downAfterInterrupt;
    // The fake clock calls this in place of the shortcut's hold, so the interruption falls between
    // press and release on the same thread, without any real timing. The keys are noted here
    // because the shortcut's own releases after the hold would hide a late one.
    w.clock.onSleep = [&](uint64_t) {
        InterruptHostActions(w.program, GetParam());
        downAfterInterrupt = w.input.KeysDown();
    };
    w.mouse.InjectInput(testing::Input(6, 0xF3));
    // Handles the injected report, including the hold and the hook above, before it returns; the
    // checks below see the final state.
    EXPECT_TRUE(ListenerStep(w.program));
    EXPECT_TRUE(downAfterInterrupt.empty()) << "released at the interruption, not at the end of the hold";
    EXPECT_TRUE(w.input.KeysDown().empty());
    EXPECT_TRUE(w.program.shortcutInput.Holding().empty());
}

INSTANTIATE_TEST_SUITE_P(Reasons, ShortcutInterruptTest,
                         ::testing::Values(InterruptReason::Unplugged, InterruptReason::SessionLocked,
                                           InterruptReason::Exiting));

}  // namespace
}  // namespace kdx
