/*
 * Checks how a press of the mouse's DPI button moves between the four DPI levels. The table at the
 * top feeds NextDpiLevel bare numbers. The listener tests after it run the whole path: a profile
 * is started, ApplyConfiguration pushes it, an input report is injected and one ListenerStep
 * handles it. What the button does is taken from the last push, while the level is stepped in the
 * live settings and saved to the config file.
 */
#include <gtest/gtest.h>

#include "base/save_failure.h"
#include "device/listener.h"
#include "device/push.h"
#include "device_fixture.h"

namespace kdx {
namespace {

using testing::DeviceWorld;
using testing::Input;

struct StepCase {
    const char* name;
    int32_t level;
    // One flag per level, and only the value 1 switches a level on: with {1, 2, 1, 0} a cycle from
    // 0 passes level 1 and lands on 2.
    uint8_t enabled[4];
    int32_t action;
    // Equals the starting level when no enabled level lies in the asked direction, even if that
    // start is outside the table: up from 5 gives 5.
    int32_t next;
};

class DpiStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(DpiStepTest, FindsTheNextEnabledLevel) {
    const StepCase& c = GetParam();
    EXPECT_EQ(NextDpiLevel(c.level, c.enabled, c.action), c.next);
}

constexpr int32_t DOWN = DPI_ACTION_DOWN, UP = DPI_ACTION_UP, CYCLE = DPI_ACTION_CYCLE;

// Down and up take the nearest enabled level on their side and do not wrap. Cycle looks upward,
// then goes on from 0: from 2 with {1, 0, 1, 0} it passes 3 and reaches 0. A start outside the
// table is legal: down from 7 with {1, 1, 0, 0} gives 1, and cycle from 9 with {0, 0, 1, 1} gives
// 2, the first enabled level counted from 0.
INSTANTIATE_TEST_SUITE_P(
    Steps, DpiStepTest,
    ::testing::Values(StepCase{"down_at_0_stays", 0, {1, 1, 1, 1}, DOWN, 0},
                      StepCase{"down_skips_disabled", 3, {1, 0, 0, 1}, DOWN, 0},
                      StepCase{"down_none_below", 2, {0, 0, 1, 1}, DOWN, 2},
                      StepCase{"up_at_top_of_enabled_stays", 1, {1, 1, 0, 0}, UP, 1},
                      StepCase{"up_skips_disabled", 0, {1, 0, 1, 1}, UP, 2},
                      StepCase{"up_at_3_stays", 3, {1, 1, 1, 1}, UP, 3},
                      StepCase{"cycle_wraps", 3, {1, 1, 1, 1}, CYCLE, 0},
                      StepCase{"cycle_0_to_2", 0, {1, 0, 1, 0}, CYCLE, 2},
                      StepCase{"cycle_2_to_0", 2, {1, 0, 1, 0}, CYCLE, 0},
                      StepCase{"cycle_only_level_found_again", 1, {0, 1, 0, 0}, CYCLE, 1},
                      StepCase{"cycle_none_enabled_ends_unchanged", 2, {0, 0, 0, 0}, CYCLE, 2},
                      StepCase{"enable_flag_other_than_1_is_off", 0, {1, 2, 1, 0}, CYCLE, 2},
                      StepCase{"down_from_past_the_table", 7, {1, 1, 0, 0}, DOWN, 1},
                      StepCase{"up_from_below_the_table", -3, {0, 1, 1, 1}, UP, 1},
                      StepCase{"up_from_past_the_table_stays", 5, {1, 1, 1, 1}, UP, 5},
                      StepCase{"cycle_from_past_the_table", 9, {0, 0, 1, 1}, CYCLE, 2},
                      StepCase{"cycle_from_below_the_table", -1, {1, 1, 1, 1}, CYCLE, 0},
                      // The ends of the 32-bit range: no step may overflow.
                      StepCase{"down_from_int_min_stays", INT32_MIN, {1, 1, 1, 1}, DOWN, INT32_MIN},
                      StepCase{"down_from_int_max", INT32_MAX, {1, 1, 0, 0}, DOWN, 1},
                      StepCase{"up_from_int_max_stays", INT32_MAX, {1, 1, 1, 1}, UP, INT32_MAX},
                      StepCase{"up_from_int_min", INT32_MIN, {0, 0, 1, 1}, UP, 2},
                      StepCase{"cycle_from_int_max", INT32_MAX, {0, 1, 0, 0}, CYCLE, 1},
                      StepCase{"cycle_from_int_min", INT32_MIN, {0, 0, 0, 1}, CYCLE, 3}),
    [](const ::testing::TestParamInfo<StepCase>& p) { return std::string(p.param.name); });

// A DPI button pressed on the mouse: level, report and redraw, from the
// values the last push gave the mouse.
TEST(ListenerDpiTest, PressSendsTheReportFromWhatWasAppliedAndRedraws) {
    struct Case {
        const char* name;
        int32_t code;
        int32_t startLevel;
        uint8_t enabled[4];
        std::vector<std::string> reports;  // one per press
    };
    // The third byte of each report is the level after the press. Up from 1 gives 2, 3 and then 3
    // again, because a press that cannot move the level still sends its report.
    const Case cases[] = {
        {"cycle", FN_DPI_CYCLE, 0, {1, 0, 1, 0}, {"07 09 02 C0", "07 09 00 90", "07 09 02 C0"}},
        {"up", FN_DPI_UP, 1, {1, 1, 1, 1}, {"07 09 02 C0", "07 09 03 80", "07 09 03 80"}},
        {"down_at_0_resends", FN_DPI_DOWN, 0, {1, 1, 1, 1}, {"07 09 00 90"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceWorld w;
        ProfileSettings s = FactoryProfile1();
        // Entry 5 holds the function of the button that Input(6, 0xF6) presses below.
        s.keyFunction[5] = c.code;
        s.dpiLevel = c.startLevel;
        std::copy(std::begin(c.enabled), std::end(c.enabled), s.dpiSetEnabled);
        w.Start(s);
        ApplyConfiguration(w.program);
        w.program.config.activation.driverActive = 1;
        {
            // Edits not yet applied do not reach the DPI report.
            std::lock_guard<std::recursive_mutex> guard(w.program.lock);
            for (uint8_t& code : w.program.config.settings.dpiSet) code = 3;
            w.program.config.settings.ledStatus = 2;
        }
        // Drops what the push sent, so that the final comparison sees only the reports of the
        // presses.
        w.mouse.ClearReports();
        for (size_t i = 0; i < c.reports.size(); ++i) {
            const int repaints = w.ui.repaints;
            w.mouse.InjectInput(Input(6, 0xF6));
            ListenerStep(w.program);
            EXPECT_EQ(w.ui.repaints, repaints + 1);
        }
        EXPECT_EQ(w.ReportLines(), c.reports);
    }
}

TEST(ListenerDpiTest, PressSavesTheLevelInTheCurrentProfile) {
    DeviceWorld w;
    w.Start(FactoryProfile1(), 3);
    ApplyConfiguration(w.program);
    w.program.config.activation.driverActive = 1;
    w.mouse.InjectInput(Input(6, 0xF6));
    ListenerStep(w.program);
    EXPECT_EQ(w.files.Raw(w.program.paths.configPath, L"Config3", L"DPI_LEVEL"), std::wstring(L"1"));

    // A read-only install: the listener hands the failure to the window and
    // goes on; further presses tell nobody until a save succeeds again.
    const std::vector<std::wstring> told{SaveFailedText(w.program.paths.configPath)};
    w.files.RefuseWrites(w.program.paths.configPath);
    // Each of these presses fails to save, yet the window is told once: the first failure opens an
    // episode and the next two stay quiet.
    for (int press = 0; press < 3; ++press) {
        w.mouse.InjectInput(Input(6, 0xF6));
        ListenerStep(w.program);
    }
    EXPECT_EQ(w.ui.Posted(), told);
    EXPECT_TRUE(w.ui.Boxes().empty()) << "no box on the listener's thread";
    EXPECT_EQ(w.program.config.settings.dpiLevel, 0) << "the steps stand";

    w.files.RefuseWrites(w.program.paths.configPath, false);
    // This save succeeds and ends the episode without a message, so the next refused one is
    // reported again.
    w.mouse.InjectInput(Input(6, 0xF6));
    ListenerStep(w.program);
    EXPECT_EQ(w.ui.Posted(), told);
    w.files.RefuseWrites(w.program.paths.configPath);
    w.mouse.InjectInput(Input(6, 0xF6));
    ListenerStep(w.program);
    EXPECT_EQ(w.ui.Posted().size(), 2u) << "a new episode";
}

TEST(ListenerDpiTest, DpiActionWinsOverAMacroCodeAndTheLastPushDecides) {
    DeviceWorld w;
    ProfileSettings s = FactoryProfile1();
    w.Start(s);
    ApplyConfiguration(w.program);
    w.program.config.activation.driverActive = 1;
    {
        std::lock_guard<std::recursive_mutex> guard(w.program.lock);
        w.program.macros.macroCount = 1;
        w.program.macros.macros[0].eventCount = 1;
        w.program.macros.macros[0].events[0] = {'A', ACTION_DOWN, 5};
        // Changes the live settings alone. The last push still had the DPI function on this
        // button, so the first press steps the level to 1 and plays nothing.
        w.program.config.settings.keyFunction[5] = FN_MACRO_BASE;
    }
    w.mouse.InjectInput(Input(6, 0xF6));
    ListenerStep(w.program);
    EXPECT_TRUE(w.input.Events().empty());
    EXPECT_EQ(w.program.config.settings.dpiLevel, 1);

    ApplyConfiguration(w.program);
    w.program.config.activation.driverActive = 1;
    w.mouse.InjectInput(Input(6, 0xF6));
    ListenerStep(w.program);
    w.threads.RunPending();  // the playback thread
    // Exactly one event: had the first press started playback too, its thread would have run here
    // as well and added a second.
    EXPECT_EQ(w.input.Events().size(), 1u) << "after the push the macro plays";
}

}  // namespace
}  // namespace kdx
