/*
 * Tests the warning dialog from pointer to paint without opening a window. A point is matched
 * against the button areas of a small hand-made skin, the result is kept as the hover in
 * WarningState, and that hover decides both what a release returns and which highlight is painted.
 */
#include "ui/warning.h"

#include <gtest/gtest.h>

namespace kdx {
namespace {

// OK and Cancel overlap on x 40..49; the message sits below both.
SkinTables WarningSkin() {
    // Each area is x, y, width, height and caption. OK therefore covers x 10 to 49 and y 10 to 29,
    // and Cancel covers x 40 to 79 on the same rows.
    SkinTables skin;
    skin.warningButtons[WARNING_OK_AREA] = {10, 10, 40, 20, L"OK"};
    skin.warningButtons[WARNING_CANCEL_AREA] = {40, 10, 40, 20, L"Cancel"};
    skin.warningButtons[WARNING_MESSAGE_AREA] = {0, 40, 100, 20, L"Keep a left click?"};
    return skin;
}

TEST(WarningHoverTest, AreasAndEdges) {
    const SkinTables skin = WarningSkin();
    struct Case {
        const char* name;
        Point point;
        int32_t hover;
    } cases[] = {
        {"inside OK", {20, 15}, WARNING_OK},
        {"OK's top-left corner", {10, 10}, WARNING_OK},
        {"overlap goes to OK", {45, 15}, WARNING_OK},
        {"OK's right edge is Cancel", {50, 15}, WARNING_CANCEL},
        {"Cancel's right edge is outside", {80, 15}, HOVER_NONE},
        {"bottom edge is outside", {20, 30}, HOVER_NONE},
        {"message area is no button", {20, 45}, HOVER_NONE},
    };
    // Right and bottom edges are exclusive: x 50 is 10 + 40 and no longer OK, and y 30 is 10 + 20
    // and below both buttons.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WarningHoverAt(skin, c.point), c.hover);
    }
}

TEST(WarningHoverTest, OnlyTheReleasePositionDecides) {
    const SkinTables skin = WarningSkin();
    struct Step {
        Point point;
        bool repaint;
        int32_t endsWith;  // 0: the dialog stays open
    };
    struct Case {
        const char* name;
        std::vector<Step> moves;
    } cases[] = {
        {"release on OK", {{{20, 15}, true, WARNING_OK}}},
        {"press on OK, move to Cancel", {{{20, 15}, true, WARNING_OK}, {{60, 15}, true, WARNING_CANCEL}}},
        {"moves within one button repaint once",
         {{{60, 15}, true, WARNING_CANCEL}, {{70, 16}, false, WARNING_CANCEL}}},
        {"release on the message keeps it open", {{{20, 15}, true, WARNING_OK}, {{20, 45}, true, 0}}},
        {"outside both from the start", {{{95, 5}, false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarningState state;  // a fresh dialog: nothing hovered
        // The state is carried from step to step, so repaint tells whether this move changed the
        // hover. From 60,15 to 70,16 the pointer stays on Cancel and nothing needs painting.
        for (const Step& s : c.moves) {
            EXPECT_EQ(WarningPointerMoved(state, skin, s.point), s.repaint);
            // The result is taken from the current hover alone, without a record of where the
            // button went down. Leaving OK for the message clears the hover, so a release there
            // gives 0.
            EXPECT_EQ(WarningReleaseResult(state.warningHover), s.endsWith);
        }
    }
}

TEST(WarningPaintTest, HoverLookAndCentredRedCaptions) {
    const SkinTables skin = WarningSkin();
    WarningState state;
    state.warningWidth = 100;
    state.warningHeight = 60;

    const WarningPaintPlan idle = ComposeWarning(skin, state);
    EXPECT_EQ(idle.width, 100);
    EXPECT_EQ(idle.height, 60);
    EXPECT_TRUE(idle.copies.empty());
    ASSERT_EQ(idle.texts.size(), 3u);
    const wchar_t* captions[] = {L"OK", L"Cancel", L"Keep a left click?"};
    // One index serves the texts, the captions and the skin's areas, so the plan must list its
    // texts in the order of the area constants.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(idle.texts[i].text, captions[i]);
        EXPECT_EQ(idle.texts[i].colour, TEXT_RED);
        EXPECT_EQ(idle.texts[i].align, TextAlign::Centred);
        EXPECT_EQ(idle.texts[i].area.x, skin.warningButtons[i].x);
        EXPECT_EQ(idle.texts[i].area.width, skin.warningButtons[i].width);
    }

    state.warningHover = WARNING_CANCEL;
    const WarningPaintPlan cancel = ComposeWarning(skin, state);
    ASSERT_EQ(cancel.copies.size(), 1u);
    // The highlight is Cancel's own rectangle in the Over image, copied to the same position in
    // the dialog.
    EXPECT_EQ(cancel.copies[0], (AreaCopy{FrameImage::Over, 40, 10, 40, 20, 40, 10}));

    state.warningHover = WARNING_OK;
    // OK starts at x 10 and Cancel at 40, so the destination shows that the highlight followed the
    // hover.
    EXPECT_EQ(ComposeWarning(skin, state).copies[0].destX, 10);
}

}  // namespace
}  // namespace kdx
