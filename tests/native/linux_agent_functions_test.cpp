// The program's listener with the Linux agent's ports: each host-side
// function, fed as a button report through a hidraw node, gives these writes
// to uinput (times on a virtual clock) and these programs started.
#include <gtest/gtest.h>

#include <functional>

#include "base/program.h"
#include "device/discovery.h"
#include "device/hidraw_bus.h"
#include "device/host_actions.h"
#include "device/listener.h"
#include "device/macro_player.h"
#include "device/push.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_hidraw.h"
#include "fakes/fake_spawner.h"
#include "fakes/fake_threads.h"
#include "fakes/fake_ui.h"
#include "fakes/fake_uinput.h"
#include "fakes/memory_profile_file.h"
#include "platform/linux_launch.h"
#include "platform/uinput_output.h"
// Last: it defines KEY_UP and the like as macros.
#include <linux/input-event-codes.h>

namespace kdx {
namespace {

using fakes::KeyStep;
using Steps = std::vector<KeyStep>;
using Words = std::vector<std::string>;

const std::string VENDOR_NODE = "/dev/hidraw1";

// Stands in for the running agent without a device, a real clock or real threads. The members are
// initialised in the order they are declared, so sysfs and nodes must stay above bus, uinput above
// output, and spawner and files above launcher, since each of those is built from the ones before
// it.
struct LinuxWorld {
    LinuxWorld()
        : bus(nodes, sysfs.Root()),
          output(uinput, [this](uint8_t vk) { unmapped.push_back(vk); }),
          launcher(spawner, files, L"/cfg/config.ini", [this](const std::string& t) { told.push_back(t); }) {
        sysfs.AddKorvix(nodes, 0);
        // Written steps are stamped with this virtual clock, which is what lets the tests compare
        // exact times.
        uinput.clock = &clock;
        // Both a plain X program and a KDE one are on the path for each kind. The cases below
        // expect kcalc and konsole, so the order of this list does not decide which one starts.
        spawner.onPath = {"xcalc", "kcalc", "xterm", "konsole"};
        program.ports.files = &files;
        program.ports.hid = &bus;
        program.ports.input = &output;
        program.ports.launcher = &launcher;
        program.ports.clock = &clock;
        program.ports.threads = &threads;
        program.ports.ui = &ui;
        program.paths.configPath = L"/cfg/config.ini";
        program.config.activation.blinkThreadRunning = 1;
        // ASSERT macros return from the function and cannot be used in a constructor, so a failure
        // here is recorded and the test goes on.
        EXPECT_EQ(output.Create(), 0);
        EXPECT_EQ(DiscoverDevice(program), 1);
    }

    // Button 3 holds `code`, the rest mouse-side codes; pushed and activated.
    void Start(int32_t code) {
        ProfileSettings s = FactoryProfile1();
        // Entries count from 0: button 3 is entry 2 and button 6 is entry 5.
        s.keyFunction[5] = FN_LEFT_CLICK;
        s.keyFunction[2] = code;
        program.config.settings = s;
        program.config.currentProfile = 1;
        ApplyConfiguration(program);
        // A report with a zero second byte is the activation click; the buttons' functions are
        // carried out only after it.
        Feed({6, 0});
        ASSERT_EQ(program.config.activation.driverActive, 1);
        // Forgets the reports sent by the push, so a later check of features sees only what the
        // button under test caused.
        nodes.features.clear();
    }
    // Pads the report to 8 bytes, queues it on the vendor node and runs one listener step on the
    // calling thread. On return the report has been handled, but a macro it started has not played
    // yet.
    void Feed(fakes::Bytes report) {
        report.resize(8, 0);
        nodes.nodes[VENDOR_NODE].input.push_back(report);
        ASSERT_TRUE(ListenerStep(program));
    }

    fakes::FakeSysfs sysfs;
    fakes::FakeHidrawNodes nodes;
    HidrawBus bus;
    fakes::MemoryProfileFile files;
    fakes::FakeClock clock;
    fakes::FakeUinput uinput;
    UinputOutput output;
    fakes::FakeSpawner spawner;
    LinuxLauncher launcher;
    fakes::FakeUi ui;
    Program program;
    std::vector<uint8_t> unmapped;
    std::vector<std::string> told;
    // A macro plays on a thread of its own: RunPending plays it to its end.
    fakes::FakeThreads threads;
};

// The modifier goes down first and comes up last. With holdMs 20, both presses are at 0 and both
// releases at 20. The times are absolute, so the clock must still read 0 when the button is
// pressed.
Steps Combination(uint16_t modifier, uint16_t key, uint64_t holdMs) {
    return {{0, modifier, 1}, {0, key, 1}, {holdMs, key, 0}, {holdMs, modifier, 0}};
}

// Empty steps or spawned mean that nothing may be written or started, not that the check is
// skipped.
struct FunctionCase {
    const char* name;
    int32_t code;
    Steps steps;
    std::vector<Words> spawned;
};

class LinuxFunctionTest : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(LinuxFunctionTest, ButtonReportGivesItsTimeline) {
    const FunctionCase& c = GetParam();
    LinuxWorld w;
    w.Start(c.code);
    w.Feed({6, 0xF3});
    EXPECT_EQ(w.uinput.Steps(), c.steps);
    EXPECT_TRUE(w.uinput.KeysDown().empty()) << "everything pressed is released";
    EXPECT_EQ(w.spawner.Spawned(), c.spawned);
    EXPECT_TRUE(w.told.empty());
    EXPECT_TRUE(w.nodes.features.empty()) << "no report to the mouse";
}

// The last case names macro slot 3 while no macro is loaded, so the press must have no effect at
// all. The name of each case becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Functions, LinuxFunctionTest,
    ::testing::Values(FunctionCase{"mute", FN_MUTE, {{0, KEY_MUTE, 1}, {0, KEY_MUTE, 0}}, {}},
                      FunctionCase{"copy", FN_COPY, Combination(KEY_LEFTCTRL, KEY_C, 20), {}},
                      FunctionCase{"paste", FN_PASTE, Combination(KEY_LEFTCTRL, KEY_V, 20), {}},
                      FunctionCase{"select_all", FN_SELECT_ALL, Combination(KEY_LEFTCTRL, KEY_A, 20), {}},
                      FunctionCase{"undo", FN_UNDO, Combination(KEY_LEFTCTRL, KEY_Z, 20), {}},
                      FunctionCase{"close_window", FN_CLOSE_WINDOW, Combination(KEY_LEFTALT, KEY_F4, 0), {}},
                      FunctionCase{"my_computer", FN_MY_COMPUTER, {}, {{"xdg-open", "/home/player"}}},
                      FunctionCase{"lock", FN_LOCK, {}, {{"loginctl", "lock-session"}}},
                      FunctionCase{"calculator", FN_CALCULATOR, {}, {{"kcalc"}}},
                      FunctionCase{"command_prompt", FN_COMMAND_PROMPT, {}, {{"konsole"}}},
                      FunctionCase{"missing_macro", FN_MACRO_BASE + 3, {}, {}}),
    [](const ::testing::TestParamInfo<FunctionCase>& p) { return std::string(p.param.name); });

TEST(LinuxMacroTest, PlaysKeysAndButtonsOnTheMacrosTimesSkippingKeysLinuxLacks) {
    LinuxWorld w;
    MacroRecord& m = w.program.macros.macros[1];
    m.repeatMode = 1;
    m.repeatCount = 2;
    // The number in each event is the pause after it. One play takes 30 + 10 + 50 + 0 + 5 + 5 =
    // 100 ms, so the second play starts at t0 + 100.
    const MacroEvent events[] = {{'A', ACTION_DOWN, 30}, {'A', ACTION_UP, 10}, {VK_MOUSE_LEFT, ACTION_DOWN, 50},
                                 {VK_MOUSE_LEFT, ACTION_UP, 0}, {0x17, ACTION_DOWN, 5}, {0x17, ACTION_UP, 5}};
    m.eventCount = 6;
    for (int i = 0; i < 6; ++i) m.events[i] = events[i];
    // The macro sits in slot 1, so the count has to take in slot 0 as well.
    w.program.macros.macroCount = 2;
    w.Start(FN_MACRO_BASE + 1);
    const uint64_t t0 = w.clock.NowMs();
    w.Feed({6, 0xF3});
    // The press only marks macro 1 as playing; its events are written during RunPending, and -1
    // afterwards means that none is playing.
    EXPECT_EQ(PlayingMacro(w.program), 1);
    w.threads.RunPending();
    EXPECT_EQ(PlayingMacro(w.program), -1);
    const Steps expected = {{t0, KEY_A, 1},        {t0 + 30, KEY_A, 0},        {t0 + 40, BTN_LEFT, 1},
                            {t0 + 90, BTN_LEFT, 0}, {t0 + 100, KEY_A, 1},       {t0 + 130, KEY_A, 0},
                            {t0 + 140, BTN_LEFT, 1}, {t0 + 190, BTN_LEFT, 0}};
    EXPECT_EQ(w.uinput.Steps(), expected);
    // Two plays of two events meet the unmapped key four times, yet it is reported a single time.
    EXPECT_EQ(w.unmapped, std::vector<uint8_t>{0x17}) << "told once, not at each play";
    EXPECT_EQ(w.clock.NowMs(), t0 + 200) << "a skipped key keeps its pause";
}

// Whatever stops a macro half way -- a second press of its button, the
// agent's stop -- the keys and buttons it holds are let go through uinput,
// newest first, each as its own step.
TEST(LinuxMacroTest, AStoppedMacroLetsGoOfItsKeysAndButtonsOnUinput) {
    const uint8_t LSHIFT = 0xA0;
    // Each stop is called from inside the macro's own pause, so the second press runs a listener
    // step nested in RunPending.
    const struct {
        const char* name;
        std::function<void(LinuxWorld&)> stop;
    } cases[] = {
        {"second_press", [](LinuxWorld& w) { w.Feed({6, 0xF3}); }},
        {"exiting", [](LinuxWorld& w) { InterruptHostActions(w.program, InterruptReason::Exiting); }},
        {"unplugged", [](LinuxWorld& w) { InterruptHostActions(w.program, InterruptReason::Unplugged); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinuxWorld w;
        MacroRecord& m = w.program.macros.macros[0];
        // Three holds overlap: shift from t0, the right button from t0 + 10 and A from t0 + 20, so
        // the order of release can be seen.
        const MacroEvent events[] = {{LSHIFT, ACTION_DOWN, 10}, {VK_MOUSE_RIGHT, ACTION_DOWN, 10},
                                     {'A', ACTION_DOWN, 60000}, {'A', ACTION_UP, 0},
                                     {VK_MOUSE_RIGHT, ACTION_UP, 0}, {LSHIFT, ACTION_UP, 0}};
        m.eventCount = 6;
        for (int i = 0; i < 6; ++i) m.events[i] = events[i];
        w.program.macros.macroCount = 1;
        w.Start(FN_MACRO_BASE);
        const uint64_t t0 = w.clock.NowMs();
        // Acts when the virtual clock reaches the end of A's pause, t0 + 60020, while all three
        // are still down. The hook holds references to locals of this pass, which outlive
        // RunPending.
        w.clock.onSleep = [&](uint64_t now) {
            if (now == t0 + 20 + 60000) c.stop(w);
        };
        w.Feed({6, 0xF3});
        w.threads.RunPending();
        // All three releases carry the time of the stop, in the reverse order of the presses: A,
        // right button, shift.
        const Steps expected = {{t0, KEY_LEFTSHIFT, 1},       {t0 + 10, BTN_RIGHT, 1},     {t0 + 20, KEY_A, 1},
                                {t0 + 60020, KEY_A, 0},       {t0 + 60020, BTN_RIGHT, 0}, {t0 + 60020, KEY_LEFTSHIFT, 0}};
        EXPECT_EQ(w.uinput.Steps(), expected);
        EXPECT_TRUE(w.uinput.KeysDown().empty());
        EXPECT_EQ(PlayingMacro(w.program), -1);
    }
}

}  // namespace
}  // namespace kdx
