// The notice that synthesised input cannot reach the window in front: once
// per refusing window, from a shortcut or a macro, with the input still sent.
#include <gtest/gtest.h>

#include <map>

#include "device/input_target.h"
#include "device/listener.h"
#include "device/push.h"
#include "device_fixture.h"

namespace kdx {
namespace {

using testing::DeviceWorld;

class FakeForeground : public ForegroundPort {
public:
    uint64_t ForegroundWindow() override { return front; }
    bool RefusesInput(uint64_t window) override {
        ++asked;
        return refusing.count(window) != 0;
    }
    std::wstring ProgramOf(uint64_t window) override { return names.count(window) ? names[window] : L""; }

    uint64_t front = 0;
    std::set<uint64_t> refusing;
    std::map<uint64_t, std::wstring> names;
    int asked = 0;
};

TEST(InputTargetTest, AShortcutOrAMacroWarnsOncePerElevatedWindowAndStillSendsItsKeys) {
    DeviceWorld w;
    FakeForeground front;
    w.program.ports.foreground = &front;
    ProfileSettings s = FactoryProfile1();
    s.keyFunction[2] = FN_COPY;
    s.keyFunction[3] = FN_MACRO_BASE;
    w.Start(s);
    {
        std::lock_guard<std::recursive_mutex> guard(w.program.lock);
        MacroRecord& r = w.program.macros.macros[0];
        r.eventCount = 4;
        r.events[0] = {'A', ACTION_DOWN, 10};
        r.events[1] = {'A', ACTION_UP, 10};
        r.events[2] = {'B', ACTION_DOWN, 10};
        r.events[3] = {'B', ACTION_UP, 10};
        w.program.macros.macroCount = 1;
    }
    front.refusing = {7, 8};
    front.names = {{7, L"game.exe"}};

    front.front = 7;
    PerformButtonFunction(w.program, 3);
    EXPECT_EQ(w.ui.Notices(), std::vector<std::wstring>{L"Keys can't reach game.exe: it runs as administrator"});
    EXPECT_EQ(w.input.Events().size(), 4u) << "the shortcut's keys are still sent";
    PerformButtonFunction(w.program, 3);
    EXPECT_EQ(w.ui.Notices().size(), 1u) << "once per window";
    EXPECT_EQ(front.asked, 1) << "the same window is not asked about again";

    // The window in front changes while the macro plays: after event 0 to
    // another elevated window (no name readable), after event 1 to one that
    // takes input, after event 2 back to the first.
    const uint64_t fronts[] = {8, 9, 7, 7};
    int pauses = 0;
    w.clock.onSleep = [&](uint64_t) { front.front = fronts[pauses++]; };
    PerformButtonFunction(w.program, 4);
    w.threads.RunPending();
    EXPECT_EQ(w.ui.Notices(), (std::vector<std::wstring>{L"Keys can't reach game.exe: it runs as administrator",
                                                         L"Keys can't reach this window: it runs as administrator"}));
    EXPECT_EQ(w.input.Events().size(), 12u);
}

TEST(InputTargetTest, WithoutAWindowInFrontOrAPortNobodyIsWarned) {
    std::set<uint64_t> warned;
    EXPECT_FALSE(FirstRefusal(warned, 0, true));
    EXPECT_FALSE(FirstRefusal(warned, 5, false));
    EXPECT_TRUE(FirstRefusal(warned, 5, true));
    EXPECT_FALSE(FirstRefusal(warned, 5, true));
    // A long session does not keep every window it ever saw.
    for (uint64_t window = 100; window < 1000; ++window) FirstRefusal(warned, window, true);
    EXPECT_LE(warned.size(), 256u);

    DeviceWorld w;
    ProfileSettings s = FactoryProfile1();
    s.keyFunction[2] = FN_MUTE;
    w.Start(s);
    PerformButtonFunction(w.program, 3);
    EXPECT_TRUE(w.ui.Notices().empty());
    EXPECT_EQ(w.input.Events().size(), 2u);
}

}  // namespace
}  // namespace kdx
