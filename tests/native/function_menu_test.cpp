/*
 * Checks the function menu of the mouse buttons with plain data, without a window. One group of
 * tests runs choices on a Program with a fake UI and compares all button codes before and after.
 * The others feed mask image sizes into the geometry functions, and pass the result on to hit
 * testing, choice rules, placement and paint plans. A row therefore takes the same path as in the
 * menu: a point becomes a row, the row becomes a code or nothing, and the row also picks the label
 * and the highlight.
 */
#include "ui/function_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/program.h"
#include "fakes/fake_ui.h"

namespace kdx {
namespace {

using Keys = std::array<int32_t, BUTTON_COUNT>;

// Copies the codes into a std::array, so that one EXPECT_EQ compares all buttons at once and also
// shows a button that changed without being asked to.
Keys KeysOf(const ProfileSettings& s) {
    Keys k{};
    for (int i = 0; i < BUTTON_COUNT; ++i) k[static_cast<size_t>(i)] = s.keyFunction[i];
    return k;
}

void SetKeys(ProfileSettings& s, const Keys& k) {
    for (int i = 0; i < BUTTON_COUNT; ++i) s.keyFunction[i] = k[static_cast<size_t>(i)];
}

// One choice in the menu. A slot from 17 to 24 stands for index slot - 17 in the key arrays, so
// slot 18 with code 38 writes element 1. The slots 16 and 25 lie just outside and must leave the
// array as it was.
struct ChoiceCase {
    const char* name;
    Keys before;
    int32_t slot;
    int32_t code;
    Keys after;
    bool warned;  // whether opening this slot's menu asks first
};

class FunctionMenuChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FunctionMenuChoiceTest, WritesTheCodeAndKeepsAButtonOnLeftClick) {
    const ChoiceCase& c = GetParam();
    Program program;
    test::FakeUi ui;
    program.ports.ui = &ui;
    SetKeys(program.config.settings, c.before);

    // Asked before the choice, because the answer depends on the assignments that ChooseFunction
    // is about to overwrite. A warning is due when no button other than this slot holds code 1.
    EXPECT_EQ(WarningNeeded(program, c.slot), c.warned);
    ChooseFunction(program, c.slot, c.code);

    EXPECT_EQ(KeysOf(program.config.settings), c.after);
    // A valid slot repaints once even when the codes end up unchanged, as with slot 24 holding the
    // last left click. A slot out of range must not repaint.
    EXPECT_EQ(ui.Repaints(), IsFunctionSlot(c.slot) ? 1 : 0);
}

// The rule under test is that some button keeps code 1. Taking it from slot 19 in {2, 3, 1, 5,
// ...} with code 2 writes element 2 and then puts 1 into element 3, whose 5 is lost. Slot 24 has
// no next button and the search does not wrap to the first, so its 1 stays and the chosen code is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionMenuChoiceTest,
    ::testing::Values(
        ChoiceCase{"OtherButtonHoldsLeftClick", {1, 2, 3, 5, 4, 6, 13, 11}, 18, 38,
                   {1, 38, 3, 5, 4, 6, 13, 11}, false},
        ChoiceCase{"OnlyLeftClickMovesToNextButton", {2, 3, 1, 5, 4, 6, 13, 11}, 19, 2,
                   {2, 3, 2, 1, 4, 6, 13, 11}, true},
        ChoiceCase{"NextButtonLosesItsCode", {1, 2, 3, 5, 4, 6, 13, 11}, 17, 41,
                   {41, 1, 3, 5, 4, 6, 13, 11}, true},
        ChoiceCase{"LastButtonKeepsLeftClickNoWrap", {2, 3, 3, 5, 4, 6, 13, 1}, 24, 2,
                   {2, 3, 3, 5, 4, 6, 13, 1}, true},
        ChoiceCase{"TwoOnLeftClickNoWarning", {1, 1, 3, 5, 4, 6, 13, 11}, 17, 6,
                   {6, 1, 3, 5, 4, 6, 13, 11}, false},
        // A profile from the store may hold no left click at all.
        ChoiceCase{"StoredProfileWithoutLeftClick", {2, 3, 4, 5, 6, 11, 12, 13}, 21, 26,
                   {2, 3, 4, 5, 26, 1, 12, 13}, true},
        ChoiceCase{"SlotBelowRangeChangesNothing", {2, 3, 1, 5, 4, 6, 13, 11}, 16, 2,
                   {2, 3, 1, 5, 4, 6, 13, 11}, false},
        ChoiceCase{"SlotAboveRangeChangesNothing", {2, 3, 1, 5, 4, 6, 13, 11}, 25, 2,
                   {2, 3, 1, 5, 4, 6, 13, 11}, false}),
    [](const ::testing::TestParamInfo<ChoiceCase>& p) { return std::string(p.param.name); });

// The generated skins: 150 px wide, rows of 26 px plus one line.
const MenuGeometry FIRST = FirstLevelGeometry(150, 261);

// The first level's height is ten rows plus one line: 10 * 26 + 1 = 261. A mask of 269 still gives
// rows of 26, so the window stays at 261 and the 8 px left over are not used.
TEST(FunctionMenuGeometryTest, SizesFollowTheMaskImage) {
    EXPECT_EQ(FIRST.itemWidth, 150);
    EXPECT_EQ(FIRST.itemHeight, 26);
    EXPECT_EQ(FIRST.windowHeight, 261);

    // Rows that do not divide the height: the remainder belongs to no row.
    const MenuGeometry ragged = FirstLevelGeometry(150, 269);
    EXPECT_EQ(ragged.itemHeight, 26);
    EXPECT_EQ(ragged.windowHeight, 261);

    const MenuGeometry sub = SecondLevelGeometry(160, 313, 8);
    EXPECT_EQ(sub.itemWidth, 160);
    EXPECT_EQ(sub.itemHeight, 26);
    // The mask of 313 px holds twelve rows and a line (12 * 26 + 1), but the window is cut to the
    // rows in use, here 8 * 26 + 1 = 209.
    EXPECT_EQ(sub.windowHeight, 8 * 26 + 1);
    EXPECT_EQ(SecondLevelGeometry(160, 313, 0).windowHeight, 0);  // no macros: nothing visible

    // A missing mask: an empty menu in which nothing can be hit.
    const MenuGeometry missing = FirstLevelGeometry(0, 0);
    // With a row height of 0 only the extra line remains, 10 * 0 + 1. The hit test must answer "no
    // row" for such a geometry, where dividing by the row height would be undefined.
    EXPECT_EQ(missing.windowHeight, 1);
    EXPECT_EQ(MenuRowAt(missing, {0, 0}), HOVER_NONE);
}

// Rows count from 1 and each takes its top pixel but not the next row's: y 25 is row 1, y 26 is
// row 2. The second level stops at its own row count, so with 3 rows y 77 still hits and y 78 does
// not.
TEST(FunctionMenuGeometryTest, RowHitTestEdges) {
    const MenuGeometry sub = SecondLevelGeometry(160, 313, 3);
    struct Case {
        const char* name;
        // A reference, not a copy: FIRST and sub both outlive the table.
        const MenuGeometry& geometry;
        Point point;
        int32_t row;
    } cases[] = {
        {"top-left corner", FIRST, {0, 0}, 1},
        {"last pixel of row 1", FIRST, {149, 25}, 1},
        {"first pixel of row 2", FIRST, {0, 26}, 2},
        {"right edge is outside", FIRST, {150, 0}, HOVER_NONE},
        {"left of the window", FIRST, {-1, 5}, HOVER_NONE},
        {"above the window", FIRST, {5, -1}, HOVER_NONE},
        {"last drawn row", FIRST, {0, 259}, 10},
        // The first level tests two rows more than it draws.
        {"first level row 12", FIRST, {0, 12 * 26 - 1}, 12},
        {"below row 12", FIRST, {0, 12 * 26}, HOVER_NONE},
        {"second level last row", sub, {159, 3 * 26 - 1}, 3},
        {"line under the second level's rows", sub, {0, 3 * 26}, HOVER_NONE},
        {"second level right edge", sub, {160, 0}, HOVER_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MenuRowAt(c.geometry, c.point), c.row);
    }
}

TEST(FunctionMenuChoiceRulesTest, FirstLevelChoosesOnlyDirectRows) {
    for (int32_t row = 1; row <= 6; ++row) EXPECT_EQ(FirstLevelChoice(row), std::optional<int32_t>(row));
    // Group rows keep the menu open, as do the extra rows and no row (the
    // line under the last row).
    for (int32_t row : {7, 8, 9, 10, 11, 12, 0, HOVER_NONE}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(FirstLevelChoice(row), std::nullopt);
    }
    // At y 260 the hit test does not say "no row": 260 / 26 + 1 gives row 11, one of the undrawn
    // extra rows. FirstLevelChoice has to reject it, or a click on the bottom line would choose
    // something.
    EXPECT_EQ(FirstLevelChoice(MenuRowAt(FIRST, {10, 260})), std::nullopt);
}

// A code is the group's first code plus row - 1, with first codes 11, 21, 31 and 41 for mouse,
// media, shortcut and macro. Macro row 12 thus gives 41 + 11 = 52. Rows past the group's count
// give no code, and unknown groups such as 5 and 6 have a count of 0. The macro count matters to
// the macro group alone.
TEST(FunctionMenuChoiceRulesTest, SecondLevelCodesAndCounts) {
    struct Case {
        int32_t group, macroCount, row;
        std::optional<int32_t> code;
    } cases[] = {
        {GROUP_MOUSE, 0, 1, 11},   {GROUP_MOUSE, 0, 8, 18},    {GROUP_MOUSE, 0, 9, std::nullopt},
        {GROUP_MEDIA, 0, 1, 21},   {GROUP_MEDIA, 0, 6, 26},    {GROUP_MEDIA, 0, 7, std::nullopt},
        {GROUP_SHORTCUT, 0, 8, 38}, {GROUP_SHORTCUT, 0, 10, 40},
        {GROUP_MACRO, 3, 1, 41},   {GROUP_MACRO, 3, 3, 43},    {GROUP_MACRO, 3, 4, std::nullopt},
        {GROUP_MACRO, 12, 12, 52}, {GROUP_MACRO, 0, 1, std::nullopt},
        {GROUP_MOUSE, 0, HOVER_NONE, std::nullopt}, {6, 0, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "group " << c.group << " row " << c.row);
        EXPECT_EQ(SecondLevelChoice(c.group, c.row, SubItemCount(c.group, c.macroCount)), c.code);
    }
    EXPECT_EQ(SubItemCount(GROUP_MOUSE, 0), 8);
    EXPECT_EQ(SubItemCount(GROUP_MEDIA, 0), 6);
    EXPECT_EQ(SubItemCount(GROUP_SHORTCUT, 0), 10);
    EXPECT_EQ(SubItemCount(GROUP_MACRO, 3), 3);
    // A count from a damaged file never gives rows past the macro table.
    EXPECT_EQ(SubItemCount(GROUP_MACRO, 40), MAX_MACROS);
    EXPECT_EQ(SubItemCount(GROUP_MACRO, -2), 0);
    EXPECT_EQ(SubItemCount(5, 0), 0);
}

// The first level opens at the window's origin plus the slot's, below the slot's height: x = 100 +
// 300, y = 50 + 80 + 20.
TEST(FunctionMenuPlacementTest, MenusOpenUnderTheSlotAndBesideTheFirstLevel) {
    const SkinButton slot{300, 80, 120, 20, L""};
    const Point first = FirstLevelOrigin(slot, {100, 50});
    EXPECT_EQ(first.x, 400);
    EXPECT_EQ(first.y, 150);

    // The offsets make the second level's last row end level with a first-level row: 8 mouse rows
    // from -1 end at row 7, 6 media rows from 2 at row 8, and 10 shortcuts from 0 at row 10.
    // Macros end at row 9, so their offset is 9 - count. A count of 99 is first limited to 12,
    // which gives -3.
    struct Case {
        const char* name;
        int32_t group, macroCount, rowsFromTop;
    } cases[] = {
        {"mouse group one row above", GROUP_MOUSE, 0, -1},
        {"media group two rows below", GROUP_MEDIA, 0, 2},
        {"3 macros six rows below", GROUP_MACRO, 3, 6},
        {"12 macros three rows above", GROUP_MACRO, 12, -3},
        {"damaged macro count stays within the table", GROUP_MACRO, 99, -3},
        {"shortcut group level with the top", GROUP_SHORTCUT, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point sub = SecondLevelOrigin(c.group, first, FIRST.itemWidth, FIRST.itemHeight, c.macroCount);
        EXPECT_EQ(sub.x, 400 + 150);
        EXPECT_EQ(sub.y, 150 + c.rowsFromTop * 26);
    }
}

TEST(FunctionMenuPaintTest, FirstLevelHighlightsTheHoveredRow) {
    std::array<std::wstring, FUNCTION_LABEL_COUNT> names;
    for (int i = 0; i < FUNCTION_LABEL_COUNT; ++i) names[static_cast<size_t>(i)] = L"F" + std::to_wstring(i);

    const MenuPaintPlan idle = FirstLevelPaint(FIRST, HOVER_NONE, false, names);
    EXPECT_EQ(idle.width, 150);
    EXPECT_EQ(idle.height, 261);
    EXPECT_TRUE(idle.copies.empty());
    // Must stop the test on failure, since the loop below indexes ten texts.
    ASSERT_EQ(idle.texts.size(), 10u);
    for (int k = 1; k <= 10; ++k) {
        const FrameText& t = idle.texts[static_cast<size_t>(k - 1)];
        EXPECT_EQ(t.text, L"F" + std::to_wstring(k));
        EXPECT_EQ(t.colour, TEXT_WHITE);
        EXPECT_EQ(t.area.y, 26 * (k - 1));
        EXPECT_EQ(t.area.height, 26);
        EXPECT_EQ(t.area.width, 150);
    }

    const MenuPaintPlan over = FirstLevelPaint(FIRST, 8, false, names);
    ASSERT_EQ(over.copies.size(), 1u);
    // Row 8 starts at 7 * 26 = 182, and the highlight is copied from the same place in the hover
    // image. The texts count from 0, so texts[7] is the red one.
    EXPECT_EQ(over.copies[0], (AreaCopy{FrameImage::Over, 0, 182, 150, 26, 0, 182}));
    EXPECT_EQ(over.texts[7].colour, TEXT_RED);
    EXPECT_EQ(over.texts[6].colour, TEXT_WHITE);

    const MenuPaintPlan down = FirstLevelPaint(FIRST, 2, true, names);
    ASSERT_EQ(down.copies.size(), 1u);
    EXPECT_EQ(down.copies[0].image, FrameImage::Down);
    EXPECT_EQ(down.copies[0].sourceY, 26);

    // Centred in the row, halves truncated.
    const TextOrigin at = PlaceText(over.texts[2], 41, 13);
    // Row 3 starts at 52. A text of 41 by 13 lands at x = 109 / 2 = 54 and y = 52 + 13 / 2 = 58.
    EXPECT_EQ(at.x, (150 - 41) / 2);
    EXPECT_EQ(at.y, 52 + (26 - 13) / 2);
}

TEST(FunctionMenuPaintTest, SecondLevelShowsGroupLabelsOrMacroNames) {
    Program program;
    for (int i = 0; i < FUNCTION_LABEL_COUNT; ++i)
        program.skin.functionNames[static_cast<size_t>(i)] = L"F" + std::to_wstring(i);
    program.macros.macroCount = 3;
    program.macros.macros[0].SetName(L"alpha");
    program.macros.macros[1].SetName(L"beta");
    program.macros.macros[2].SetName(L"gamma");

    const std::vector<std::wstring> media = SecondLevelLabels(program, GROUP_MEDIA, 6);
    EXPECT_EQ(media, (std::vector<std::wstring>{L"F21", L"F22", L"F23", L"F24", L"F25", L"F26"}));
    EXPECT_EQ(SecondLevelLabels(program, GROUP_SHORTCUT, 10).back(), L"F40");

    // The stored count passes through SubItemCount before it sizes the label list; that step keeps
    // a bad count from indexing past the macro table.
    const int32_t count = SubItemCount(GROUP_MACRO, MenuMacroCount(program));
    const std::vector<std::wstring> macros = SecondLevelLabels(program, GROUP_MACRO, count);
    EXPECT_EQ(macros, (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}));

    const MenuPaintPlan plan = SecondLevelPaint(SecondLevelGeometry(160, 313, count), 3, true, macros);
    EXPECT_EQ(plan.height, 3 * 26 + 1);
    ASSERT_EQ(plan.texts.size(), 3u);
    EXPECT_EQ(plan.texts[2].text, L"gamma");
    EXPECT_EQ(plan.texts[2].colour, TEXT_RED);
    ASSERT_EQ(plan.copies.size(), 1u);
    EXPECT_EQ(plan.copies[0], (AreaCopy{FrameImage::Down, 0, 52, 160, 26, 0, 52}));

    // A damaged macro count shows at most the table's twelve names.
    program.macros.macroCount = 30;
    EXPECT_EQ(SecondLevelLabels(program, GROUP_MACRO, SubItemCount(GROUP_MACRO, MenuMacroCount(program))).size(),
              static_cast<size_t>(MAX_MACROS));
}

}  // namespace
}  // namespace kdx
