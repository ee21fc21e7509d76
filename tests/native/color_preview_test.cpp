#include <gtest/gtest.h>

#include <vector>

#include "base/program.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_threads.h"
#include "fakes/fake_ui.h"
#include "ui/color_preview.h"

namespace kdx {
namespace {

struct StepCase {
    const char* name;
    uint8_t mode;
    int32_t level;
    PreviewState current;
    PreviewState next;
    bool hold;
    uint32_t phaseMs;
};

class PreviewStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(PreviewStepTest, OnePass) {
    const StepCase& c = GetParam();
    const PreviewPass pass = PreviewStep(c.mode, c.level, c.current);
    EXPECT_EQ(pass.next.colour, c.next.colour);
    EXPECT_EQ(pass.next.dark, c.next.dark);
    EXPECT_EQ(pass.next.last, c.next.last);
    EXPECT_EQ(pass.hold, c.hold);
    EXPECT_EQ(pass.phaseMs, c.phaseMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewStepTest,
    ::testing::Values(
        StepCase{"LitPhaseGoesDarkWithNextColour", 0, 1, {1, false, 1}, {2, true, 1}, false, 1200},
        StepCase{"DarkPhaseLightsUp", 0, 1, {2, true, 1}, {2, false, 1}, false, 1200},
        StepCase{"PurpleWrapsToBlue", 1, 1, {3, false, 1}, {0, true, 1}, false, 800},
        StepCase{"LevelChangeShowsAndHoldsItsColour", 1, 3, {0, true, 1}, {3, false, 3}, true, 800},
        StepCase{"SteadyShowsLevelColour", 2, 2, {0, true, 1}, {2, false, 1}, false, 1200},
        StepCase{"OffIsDarkInLevelColour", 3, 2, {0, false, 1}, {2, true, 1}, false, 1200},
        StepCase{"OddModeAnimatesLikeZero", 7, 0, {0, false, 0}, {1, true, 0}, false, 1200},
        StepCase{"ColourOutOfRangeRestartsAtBlue", 0, 6, {6, false, 6}, {0, true, 6}, false, 1200}),
    [](const ::testing::TestParamInfo<StepCase>& p) { return std::string(p.param.name); });

class PreviewThread : public ::testing::Test {
protected:
    PreviewThread() {
        program.ports.ui = &ui;
        program.ports.clock = &clock;
        program.page.page = PAGE_LIGHTING;
        program.page.previewRunning = 1;
    }
    struct Seen {
        uint32_t ms;
        int repaints;
        int32_t colour;
        bool dark;
    };
    // Records the picture at every pause; leaves the page after `pauses`.
    void RunFor(size_t pauses) {
        clock.onSleep = [&](uint64_t) {
            seen.push_back({clock.Pauses().back().ms, ui.Repaints(), program.page.previewColour.load(),
                            program.page.previewDark.load() != 0});
            if (onPause) onPause(seen.size());
            if (seen.size() == pauses) program.page.page = PAGE_MAIN;
        };
        ColorPreviewThread(program);
    }

    Program program;
    test::FakeUi ui;
    fakes::FakeClock clock;
    std::vector<Seen> seen;
    std::function<void(size_t)> onPause;
};

TEST_F(PreviewThread, CyclesColoursWithDarkPhasesAndEnds) {
    program.config.settings.dpiLevel = 2;
    program.config.appliedLed = 0;
    RunFor(5);
    ASSERT_EQ(seen.size(), 5u);
    const std::vector<std::tuple<uint32_t, int32_t, bool>> expected = {
        {1200, 3, true}, {1200, 3, false}, {1200, 0, true}, {1200, 0, false}, {1200, 1, true}};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].ms, std::get<0>(expected[i]));
        EXPECT_EQ(seen[i].colour, std::get<1>(expected[i]));
        EXPECT_EQ(seen[i].dark, std::get<2>(expected[i]));
        EXPECT_EQ(seen[i].repaints, static_cast<int>(i) + 1);  // a repaint before every phase
    }
    EXPECT_EQ(program.page.previewRunning.load(), 0);
}

TEST_F(PreviewThread, LevelChangeHoldsNewColourThenPhase) {
    program.config.settings.dpiLevel = 0;
    program.config.appliedLed = 1;
    onPause = [&](size_t n) {
        if (n == 1) {
            std::lock_guard<std::recursive_mutex> guard(program.lock);
            program.config.settings.dpiLevel = 3;
        }
    };
    RunFor(4);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].ms, 800u);
    EXPECT_EQ(seen[1].ms, 2000u);  // the hold, with the level's colour lit
    EXPECT_EQ(seen[1].colour, 3);
    EXPECT_FALSE(seen[1].dark);
    EXPECT_EQ(seen[2].ms, 800u);  // then one phase, still lit
    EXPECT_EQ(seen[2].colour, 3);
    EXPECT_EQ(seen[2].repaints, 3);
    EXPECT_EQ(seen[3].colour, 0);
    EXPECT_TRUE(seen[3].dark);
}

TEST_F(PreviewThread, FollowsAppliedModeNotEditedOne) {
    program.config.settings.dpiLevel = 1;
    program.config.settings.ledStatus = 0;
    program.config.appliedLed = 3;
    RunFor(2);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.dark);
        EXPECT_EQ(s.colour, 1);
    }
}

TEST_F(PreviewThread, EndsAtOnceWhenPageAlreadyLeft) {
    program.page.page = PAGE_ADVANCED;
    program.config.settings.dpiLevel = 2;
    ColorPreviewThread(program);
    EXPECT_TRUE(clock.Pauses().empty());
    EXPECT_EQ(ui.Repaints(), 0);
    EXPECT_EQ(program.page.previewColour.load(), 2);
    EXPECT_EQ(program.page.previewRunning.load(), 0);
}

TEST_F(PreviewThread, EndsWhenTheWindowIsHidden) {
    onPause = [&](size_t n) {
        if (n == 2) program.page.windowHidden = 1;
    };
    RunFor(100);
    EXPECT_EQ(seen.size(), 2u) << "no phase after the one under way";
    EXPECT_EQ(program.page.previewRunning.load(), 0);
}

TEST_F(PreviewThread, AStartThatFailsClearsTheRunningFlag) {
    fakes::FakeThreads threads;
    program.ports.threads = &threads;
    threads.refuse = true;
    EXPECT_FALSE(StartColorPreviewThread(program));
    EXPECT_EQ(program.page.previewRunning.load(), 0) << "entering the page again must start the preview";
    threads.refuse = false;
    program.page.previewRunning = 1;
    EXPECT_TRUE(StartColorPreviewThread(program));
    EXPECT_EQ(program.page.previewRunning.load(), 1);
    EXPECT_EQ(threads.StartedCount(), 2u);
}

}  // namespace
}  // namespace kdx
