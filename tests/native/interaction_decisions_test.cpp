/*
 * Checks which actions a pointer move, press or release asks for, and which model fields the
 * decision itself changes, without carrying any action out. Each case runs on a new Program with a
 * simple grid skin, so areas can be named by index. A move records the hovered areas and a press
 * then acts on them, so the tests move before they press. Action lists are compared as text, which
 * makes a failure readable. Hit testing and the rule for switching DPI levels are also tested
 * directly, below the pointer handling.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/program.h"
#include "ui/interaction.h"

namespace kdx {
namespace {

// A skin of three rows of 10-pixel squares: main area i at x = 10 i on row
// y 0..9, lighting area i on row 20..29, advanced area i on row 40..49.
void LayOutRows(SkinTables& skin) {
    for (int i = 0; i < MAIN_BUTTON_COUNT; ++i) skin.mainButtons[i] = {10 * i, 0, 10, 10, L""};
    for (int i = 0; i < COLOR_BUTTON_COUNT; ++i) skin.colorButtons[i] = {10 * i, 20, 10, 10, L""};
    for (int i = 0; i < ADVANCED_BUTTON_COUNT; ++i) skin.advancedButtons[i] = {10 * i, 40, 10, 10, L""};
}

// The middle of an area, well away from the edges it shares with its neighbours. MainArea(30) is
// 305,5.
Point MainArea(int i) { return {10 * i + 5, 5}; }
Point ColorArea(int i) { return {10 * i + 5, 25}; }
Point AdvancedArea(int i) { return {10 * i + 5, 45}; }
// Below all three rows, so no table has an area here.
const Point EMPTY_SPOT{5, 100};

// Returns a new Program the caller owns. Cases change it freely without affecting each other.
std::unique_ptr<Program> MakeProgram(uint8_t page) {
    auto program = std::make_unique<Program>();
    LayOutRows(program->skin);
    program->page.page = page;
    ProfileSettings& s = program->config.settings;
    // Every level starts enabled; a case that needs a disabled one switches it off in its setUp.
    for (int i = 0; i < DPI_LEVEL_COUNT; ++i) s.dpiSetEnabled[i] = 1;
    s.dpiLevel = 1;
    program->config.currentProfile = 2;
    // Both tasks run, as after start-up on the main page.
    program->config.activation.blinkThreadRunning = 1;
    // With both tasks flagged as running, a page change asks for no task start unless a test
    // clears the flags first.
    program->page.previewRunning = 1;
    return program;
}

// Turns a list into one line, such as "RepaintWindow MoveWindow@5,100 " for a repaint followed by
// a drag from that point.
std::string Describe(const Actions& actions) {
    // Indexed by the numeric value of Step, so the names must stay in the order of that enum, and
    // a new step needs its name at the same position.
    static const char* const names[] = {
        "RepaintWindow", "RepaintRegion", "PaintNow", "MoveWindow", "Minimise", "HideToTray",
        "OpenFunctionMenu", "DestroyFunctionMenu", "SaveProfile", "ImportProfile", "ExportProfile",
        "LoadProfile", "DiscardEdits", "ApplyConfiguration", "RestoreFactoryDefaults", "StartPromptBlink",
        "StartColorPreview", "CreateMacroControls", "DestroyMacroControls", "RefillMacroList", "ImportMacros",
        "ExportMacros", "AddMacro", "DeleteMacro", "ToggleRecording", "ApplyRepeatCount", "SwitchRepeatMode",
        "SwitchUntilStopped", "ChooseRecordDelays", "SwitchRecordInjected"};
    std::string text;
    for (const Action& a : actions) {
        text += names[static_cast<int>(a.step)];
        // A value of 0 is not printed, so ChooseRecordDelays with 0 reads the same as one with no
        // value.
        if (a.value) text += "(" + std::to_string(a.value) + ")";
        // The point 0,0 counts as no point and is not printed either.
        if (a.point.x || a.point.y) text += "@" + std::to_string(a.point.x) + "," + std::to_string(a.point.y);
        text += " ";
    }
    return text;
}

// Shorthands for expected lists.
const Action RW{Step::RepaintWindow};
const Action RR{Step::RepaintRegion};
const Action PN{Step::PaintNow};
Action Move(Point p) { return {Step::MoveWindow, 0, p}; }

// An area includes its left and top edges and excludes its right and bottom ones, so neighbours
// never share a pixel. Where areas overlap, the lower index wins: at 25,12 both 0 and 1 match and
// the answer is 0.
TEST(HitTestTest, EdgesOverlapsAndRange) {
    SkinTables skin;
    skin.mainButtons[0] = {10, 10, 20, 5, L""};  // [10,30) x [10,15)
    skin.mainButtons[1] = {20, 10, 20, 5, L""};  // overlaps 0 on [20,30)
    skin.mainButtons[2] = {30, 10, 10, 5, L""};
    skin.mainButtons[20] = {100, 100, 10, 10, L""};
    const struct {
        const char* name;
        Point point;
        // Limits how far the table is searched. With 16, entry 20 is not reached even though the
        // point lies in it; with 500, the search still ends with the table.
        int last;
        int32_t expected;
    } cases[] = {
        {"left and top edges inside", {10, 10}, 64, 0},
        {"overlap goes to the lower index", {25, 12}, 64, 0},
        {"right edge of 0 belongs to 1", {30, 12}, 64, 1},
        {"right edge of 1 is inside 2", {40, 12}, 64, HOVER_NONE},
        {"bottom edge is outside", {15, 15}, 64, HOVER_NONE},
        {"just inside the bottom right corner", {29, 14}, 64, 0},
        {"entry beyond the range is not tested", {105, 105}, 16, HOVER_NONE},
        {"entry within the range", {105, 105}, 64, 20},
        {"a range past the table's end stops there", {105, 105}, 500, 20},
        {"zero-sized entries hold nothing", {0, 0}, 79, HOVER_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitTest(skin.mainButtons, c.last, c.point), c.expected);
    }
}

// The main, lighting and advanced tables each have their own hover index. Which entries count
// depends on the page and on the entry: captions are skipped, while the lighting modes are tracked
// even on the main page.
TEST(InteractionMoveTest, HoverIndicesAndRepaintsPerPage) {
    const struct {
        const char* name;
        uint8_t page;
        Point point;
        // The expected hover index in each table, with HOVER_NONE where the point hits nothing
        // that is tracked.
        int32_t main, color, advanced;
        Actions expected;
    } cases[] = {
        {"main page area of the main page", PAGE_MAIN, MainArea(30), 30, HOVER_NONE, HOVER_NONE, {RW, PN}},
        {"main page's own areas are dead on the lighting page", PAGE_LIGHTING, MainArea(30), HOVER_NONE,
         HOVER_NONE, HOVER_NONE, {}},
        {"strip works on the lighting page", PAGE_LIGHTING, MainArea(16), 16, HOVER_NONE, HOVER_NONE, {RW, PN}},
        {"lighting areas are tracked on every page", PAGE_MAIN, ColorArea(3), HOVER_NONE, 3, HOVER_NONE, {RW, PN}},
        {"lighting area 4 is not tracked", PAGE_LIGHTING, ColorArea(4), HOVER_NONE, HOVER_NONE, HOVER_NONE, {}},
        {"advanced page repaints only its region", PAGE_ADVANCED, AdvancedArea(6), HOVER_NONE, HOVER_NONE, 6,
         {RR, PN}},
        {"advanced area 7 is not tracked", PAGE_ADVANCED, AdvancedArea(7), HOVER_NONE, HOVER_NONE, HOVER_NONE,
         {}},
        {"repeat until stopped is tracked", PAGE_ADVANCED, AdvancedArea(14), HOVER_NONE, HOVER_NONE, 14, {RR, PN}},
        {"the last delay choice is tracked", PAGE_ADVANCED, AdvancedArea(17), HOVER_NONE, HOVER_NONE, 17, {RR, PN}},
        {"their captions are not", PAGE_ADVANCED, AdvancedArea(18), HOVER_NONE, HOVER_NONE, HOVER_NONE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto program = MakeProgram(c.page);
        // The move stores the new indices in the program itself. The actions it returns only cover
        // the repainting.
        const Actions actions = DecideMove(*program, c.point);
        EXPECT_EQ(Describe(actions), Describe(c.expected));
        EXPECT_EQ(program->page.mainHover, c.main);
        EXPECT_EQ(program->page.colorHover, c.color);
        EXPECT_EQ(program->page.advancedHover, c.advanced);
    }
}

TEST(InteractionMoveTest, RepaintsOnlyOnChangeOncePerIndexInOrder) {
    auto program = MakeProgram(PAGE_MAIN);
    // Main area 0 and lighting area 0 overlap with advanced area 0 here.
    program->skin.colorButtons[0] = {0, 0, 10, 10, L""};
    program->skin.advancedButtons[0] = {0, 0, 10, 10, L""};
    // One point enters three areas at once, one per table, and each changed index brings its own
    // repaint and paint.
    EXPECT_EQ(Describe(DecideMove(*program, MainArea(0))), Describe({RW, PN, RW, PN, RW, PN}));
    // Still inside the same three squares, so no index changes and nothing is repainted.
    EXPECT_EQ(Describe(DecideMove(*program, {1, 1})), "");  // same areas
    EXPECT_EQ(program->page.lastMainHover, 0);
    // Leaving counts as a change too, once for each index that falls back to HOVER_NONE.
    EXPECT_EQ(Describe(DecideMove(*program, EMPTY_SPOT)), Describe({RW, PN, RW, PN, RW, PN}));
    EXPECT_EQ(program->page.lastColorHover, HOVER_NONE);
}

// A press after the pointer came to rest on the point.
Actions PressAt(Program& program, Point point) {
    // The move's own repaints are thrown away, so expected lists hold only what the press asks
    // for.
    DecideMove(program, point);
    return DecidePress(program, point);
}

struct PressCase {
    const char* name;
    uint8_t page;
    Point point;
    Actions expected;
    // Runs before the settings are copied for comparison, so its changes don't count as changes
    // made by the press. May be null.
    std::function<void(Program&)> setUp;
    // When null, the case instead demands that the press left the settings exactly as they were.
    std::function<void(const Program&)> check;
};

void RunPressCases(const std::vector<PressCase>& cases) {
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto program = MakeProgram(c.page);
        if (c.setUp) c.setUp(*program);
        // Taken after setUp and before the press, so a difference can only come from the move or
        // the press.
        const ProfileSettings before = program->config.settings;
        const Actions actions = PressAt(*program, c.point);
        EXPECT_EQ(Describe(actions), Describe(c.expected));
        if (c.check)
            c.check(*program);
        else
            EXPECT_TRUE(program->config.settings == before) << "the model must not change";
    }
}

// Function slots pass their own area index on to the menu. The slider stops begin at area 45 with
// five per level, so an area is 45 + 5 * level + stop. Areas that act on release still ask for a
// repaint here, but change nothing.
TEST(InteractionPressTest, MainPageAreas) {
    // A plain function pointer that shortens the checks. The lambdas capture it by reference,
    // which holds because they run before this test returns.
    const ProfileSettings& (*settings)(const Program&) = [](const Program& p) -> const ProfileSettings& {
        return p.config.settings;
    };
    RunPressCases({
        {"save", PAGE_MAIN, MainArea(0), {RW, {Step::SaveProfile}, RW}, nullptr, nullptr},
        {"import profile", PAGE_MAIN, MainArea(14), {RW, {Step::ImportProfile}}, nullptr, nullptr},
        {"export profile", PAGE_MAIN, MainArea(15), {RW, {Step::ExportProfile}}, nullptr, nullptr},
        {"apply acts on release only", PAGE_MAIN, MainArea(3), {RW}, nullptr, nullptr},
        {"profile acts on release only", PAGE_MAIN, MainArea(6), {RW}, nullptr,
         [](const Program& p) { EXPECT_EQ(p.config.currentProfile, 2); }},
        {"tab of the page shown", PAGE_MAIN, MainArea(9), {RW}, nullptr,
         [](const Program& p) { EXPECT_EQ(p.page.page, PAGE_MAIN); }},
        {"function slot of button 1", PAGE_MAIN, MainArea(17), {RW, {Step::OpenFunctionMenu, 17}}, nullptr,
         nullptr},
        {"function slot of button 8", PAGE_MAIN, MainArea(24), {RW, {Step::OpenFunctionMenu, 24}}, nullptr,
         nullptr},
        {"open menu is closed first", PAGE_MAIN, MainArea(32), {RW, {Step::DestroyFunctionMenu}},
         [](Program& p) {
             // The wheel starts at 1 so that the change to 0 is visible.
             p.menu.functionMenuOpen = 1;
             p.config.settings.wheelStatus = 1;
         },
         [&](const Program& p) {
             // The press that closes the menu isn't used up by it: the area under the pointer
             // still acts.
             EXPECT_EQ(p.menu.functionMenuOpen, 0);
             EXPECT_EQ(settings(p).wheelStatus, 0);
         }},
        {"wheel 1", PAGE_MAIN, MainArea(33), {RW}, nullptr,
         [&](const Program& p) { EXPECT_EQ(settings(p).wheelStatus, 1); }},
        {"caption-only area", PAGE_MAIN, MainArea(25), {RW}, nullptr, nullptr},
        {"selector of an enabled level", PAGE_MAIN, MainArea(44), {RW}, nullptr,
         [&](const Program& p) { EXPECT_EQ(settings(p).dpiLevel, 3); }},
        {"selector of a disabled level", PAGE_MAIN, MainArea(43), {RW},
         [](Program& p) { p.config.settings.dpiSetEnabled[2] = 0; },
         [&](const Program& p) { EXPECT_EQ(settings(p).dpiLevel, 1); }},
        {"first stop of level 0", PAGE_MAIN, MainArea(45), {RW}, nullptr,
         [&](const Program& p) {
             // The slider remembers the pressed area, 45, while the profile stores the stop within
             // the level, here 0.
             EXPECT_EQ(p.config.dpiSliderArea[0], 45);
             EXPECT_EQ(settings(p).dpiSet[0], 0);
         }},
        {"last stop of level 3 on a disabled level", PAGE_MAIN, MainArea(64), {RW},
         [](Program& p) { p.config.settings.dpiSetEnabled[3] = 0; },
         [&](const Program& p) {
             // Area 64 is 45 + 5 * 3 + 4, the last stop of level 3. A disabled level still accepts
             // a new stop.
             EXPECT_EQ(p.config.dpiSliderArea[3], 64);
             EXPECT_EQ(settings(p).dpiSet[3], 4);
         }},
        {"middle stop of level 2", PAGE_MAIN, MainArea(57), {RW}, nullptr,
         [&](const Program& p) {
             // Area 57 is 12 past the first stop, which gives level 2 and stop 2.
             EXPECT_EQ(p.config.dpiSliderArea[2], 57);
             EXPECT_EQ(settings(p).dpiSet[2], 2);
         }},
        {"enable switch of level 2", PAGE_MAIN, MainArea(29), {RW}, nullptr,
         [&](const Program& p) { EXPECT_EQ(settings(p).dpiSetEnabled[2], 0); }},
        {"empty spot drags the window", PAGE_MAIN, EMPTY_SPOT, {Move(EMPTY_SPOT)}, nullptr, nullptr},
        {"empty spot over a lighting area still drags on the main page", PAGE_MAIN, ColorArea(2),
         {RW, Move(ColorArea(2))}, nullptr, nullptr},
    });
}

// The delay choices pass on their area minus 15, so 15 gives 0 and 17 gives 2. Switches that
// change how the page looks end with a second repaint. A press drags the window when neither a
// strip nor an advanced area is hit; a lighting area under the pointer adds a repaint but doesn't
// prevent the drag.
TEST(InteractionPressTest, AdvancedPageAreas) {
    RunPressCases({
        {"import macros", PAGE_ADVANCED, AdvancedArea(0), {RW, {Step::ImportMacros}}, nullptr, nullptr},
        {"export macros", PAGE_ADVANCED, AdvancedArea(1), {RW, {Step::ExportMacros}}, nullptr, nullptr},
        {"add macro", PAGE_ADVANCED, AdvancedArea(2), {RW, {Step::AddMacro}}, nullptr, nullptr},
        {"delete macro", PAGE_ADVANCED, AdvancedArea(3), {RW, {Step::DeleteMacro}}, nullptr, nullptr},
        {"record", PAGE_ADVANCED, AdvancedArea(4), {RW, {Step::ToggleRecording}}, nullptr, nullptr},
        {"apply repeat count", PAGE_ADVANCED, AdvancedArea(5), {RW, {Step::ApplyRepeatCount}}, nullptr, nullptr},
        {"repeat switch", PAGE_ADVANCED, AdvancedArea(6), {RW, {Step::SwitchRepeatMode}, RW}, nullptr, nullptr},
        {"repeat until stopped", PAGE_ADVANCED, AdvancedArea(14), {RW, {Step::SwitchUntilStopped}, RW}, nullptr,
         nullptr},
        {"delays as recorded", PAGE_ADVANCED, AdvancedArea(15), {RW, {Step::ChooseRecordDelays, 0}, RW}, nullptr,
         nullptr},
        {"no delays", PAGE_ADVANCED, AdvancedArea(17), {RW, {Step::ChooseRecordDelays, 2}, RW}, nullptr, nullptr},
        {"keys sent by programs", PAGE_ADVANCED, AdvancedArea(22), {RW, {Step::SwitchRecordInjected}, RW}, nullptr,
         nullptr},
        {"caption-only area drags", PAGE_ADVANCED, AdvancedArea(8), {Move(AdvancedArea(8))}, nullptr, nullptr},
        {"save works on the main page only", PAGE_ADVANCED, MainArea(0), {RW}, nullptr, nullptr},
        {"import profile works on the main page only", PAGE_ADVANCED, MainArea(14), {RW}, nullptr, nullptr},
        {"main page area is no area here", PAGE_ADVANCED, MainArea(30), {Move(MainArea(30))}, nullptr, nullptr},
        {"lighting area does not stop dragging", PAGE_ADVANCED, ColorArea(1), {RW, Move(ColorArea(1))}, nullptr,
         nullptr},
        {"open function menu is left alone", PAGE_ADVANCED, AdvancedArea(2), {RW, {Step::AddMacro}},
         [](Program& p) { p.menu.functionMenuOpen = 1; },
         [](const Program& p) { EXPECT_EQ(p.menu.functionMenuOpen, 1); }},
    });
}

// Lighting areas and the strip at the top stop a drag here, while an advanced area does not. Main
// areas outside the strip aren't even tracked, so a press on one drags without a repaint.
TEST(InteractionPressTest, LightingPageAreas) {
    RunPressCases({
        {"mode 0", PAGE_LIGHTING, ColorArea(0), {RW}, [](Program& p) { p.config.settings.ledStatus = 2; },
         [](const Program& p) { EXPECT_EQ(p.config.settings.ledStatus, 0); }},
        {"mode 3 is edited only, not applied", PAGE_LIGHTING, ColorArea(3), {RW}, nullptr,
         [](const Program& p) {
             EXPECT_EQ(p.config.settings.ledStatus, 3);
             // The applied mode stays at 0, because choosing a mode only edits the profile.
             EXPECT_EQ(p.config.appliedLed, 0);
         }},
        {"caption-only area drags", PAGE_LIGHTING, ColorArea(9), {Move(ColorArea(9))}, nullptr, nullptr},
        {"strip area does not drag", PAGE_LIGHTING, MainArea(12), {RW}, nullptr, nullptr},
        {"advanced area does not stop dragging", PAGE_LIGHTING, AdvancedArea(2), {RW, Move(AdvancedArea(2))},
         nullptr, nullptr},
        {"wheel area of the main page is dead here", PAGE_LIGHTING, MainArea(33), {Move(MainArea(33))}, nullptr,
         nullptr},
    });
}

// Leaving the advanced page destroys its controls, and a task is started only if it isn't already
// flagged as running. Pressing the tab of the page already shown asks for nothing but the repaint.
TEST(InteractionPressTest, PageChangesStartTasksAndSwapControls) {
    // The controls must exist before the macro list is filled, because filling writes into them.
    // The paint in between draws the new page first.
    const Actions toAdvanced = {RW, RR, {Step::CreateMacroControls}, PN, {Step::RefillMacroList}, PN};
    const struct {
        const char* name;
        uint8_t from;
        int tab;
        // Sets both task flags at once; only the one belonging to the target page affects the
        // result.
        bool tasksRunning;
        uint8_t to;
        Actions expected;
    } cases[] = {
        {"main to advanced", PAGE_MAIN, 10, false, PAGE_ADVANCED, toAdvanced},
        {"lighting to advanced", PAGE_LIGHTING, 10, false, PAGE_ADVANCED, toAdvanced},
        {"main to lighting starts the preview", PAGE_MAIN, 11, false, PAGE_LIGHTING,
         {RW, {Step::StartColorPreview}, RW}},
        {"main to lighting, preview still running", PAGE_MAIN, 11, true, PAGE_LIGHTING, {RW, RW}},
        {"advanced to lighting", PAGE_ADVANCED, 11, false, PAGE_LIGHTING,
         {RW, {Step::StartColorPreview}, RW, {Step::DestroyMacroControls}, RW}},
        {"lighting to main starts the blink", PAGE_LIGHTING, 9, false, PAGE_MAIN,
         {RW, {Step::StartPromptBlink}, RW}},
        {"lighting to main, blink still running", PAGE_LIGHTING, 9, true, PAGE_MAIN, {RW, RW}},
        {"advanced to main", PAGE_ADVANCED, 9, true, PAGE_MAIN, {RW, RW, {Step::DestroyMacroControls}, RW}},
        {"advanced tab on the advanced page", PAGE_ADVANCED, 10, false, PAGE_ADVANCED, {RW}},
        {"lighting tab on the lighting page", PAGE_LIGHTING, 11, false, PAGE_LIGHTING, {RW}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto program = MakeProgram(c.from);
        program->config.activation.blinkThreadRunning = c.tasksRunning;
        program->page.previewRunning = c.tasksRunning;
        EXPECT_EQ(Describe(PressAt(*program, MainArea(c.tab))), Describe(c.expected));
        EXPECT_EQ(program->page.page, c.to);
        // A task is flagged before it starts, so a second press cannot start a second copy.
        if (c.from != c.to && c.to == PAGE_MAIN) {
            EXPECT_EQ(program->config.activation.blinkThreadRunning, 1);
        }
        if (c.from != c.to && c.to == PAGE_LIGHTING) {
            EXPECT_EQ(program->page.previewRunning, 1);
        }
    }
}

// buttonDown follows the hover indices, not whether the press did anything.
TEST(InteractionPressTest, PressSetsButtonDownOnlyOverAnArea) {
    auto program = MakeProgram(PAGE_MAIN);
    PressAt(*program, EMPTY_SPOT);
    EXPECT_EQ(program->page.buttonDown, 0);
    // This press also drags the window, since lighting areas do nothing on the main page, yet the
    // button still counts as down.
    PressAt(*program, ColorArea(1));  // any of the three indices counts
    EXPECT_EQ(program->page.buttonDown, 1);
    DecideRelease(*program, ColorArea(1));
    EXPECT_EQ(program->page.buttonDown, 0);
}

// The strip responds the same way on all three pages. Areas 4 to 8 ask to load profile area minus
// 3, so 4 gives 1 and 8 gives 5.
TEST(InteractionReleaseTest, StripAreasOnEveryPage) {
    const struct {
        const char* name;
        Point point;
        Actions expected;
        // Stays 2 even for the profile areas, because the release only asks for the load.
        int32_t profileAfter;
        // Areas that hide or minimise the window also clear the hover, so nothing is left
        // highlighted when it comes back. The others keep their index.
        int32_t hoverAfter;
    } cases[] = {
        {"discard and hide", MainArea(2), {RW, {Step::DiscardEdits}, {Step::HideToTray}, RW}, 2, HOVER_NONE},
        {"apply", MainArea(3), {RW, {Step::ApplyConfiguration}}, 2, 3},
        // The profile becomes the current one when its load is carried out.
        {"profile 1", MainArea(4), {RW, {Step::LoadProfile, 1}, RW}, 2, 4},
        {"profile 5", MainArea(8), {RW, {Step::LoadProfile, 5}, RW}, 2, 8},
        {"minimise", MainArea(12), {RW, {Step::Minimise, 0, MainArea(12)}}, 2, HOVER_NONE},
        {"hide", MainArea(13), {RW, {Step::HideToTray}}, 2, HOVER_NONE},
        {"factory defaults", MainArea(16), {RW, {Step::RestoreFactoryDefaults}}, 2, 16},
        {"save acts on press only", MainArea(0), {RW}, 2, 0},
        {"tab acts on press only", MainArea(10), {RW}, 2, 10},
        {"empty spot", EMPTY_SPOT, {RW}, 2, HOVER_NONE},
    };
    for (uint8_t page : {PAGE_MAIN, PAGE_ADVANCED, PAGE_LIGHTING}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on page " + std::to_string(page));
            auto program = MakeProgram(page);
            // No press comes before the release, so the result depends only on the area under the
            // pointer when the button goes up.
            DecideMove(*program, c.point);
            EXPECT_EQ(Describe(DecideRelease(*program, c.point)), Describe(c.expected));
            EXPECT_EQ(program->config.currentProfile, c.profileAfter);
            EXPECT_EQ(program->page.mainHover, c.hoverAfter);
        }
    }
}

// The press starts on a profile area and the release comes on the apply area. Only the apply is
// asked for; the area where the press began asks for nothing.
TEST(InteractionReleaseTest, ActsOnTheAreaUnderThePointerAtRelease) {
    auto program = MakeProgram(PAGE_MAIN);
    PressAt(*program, MainArea(5));
    DecideMove(*program, MainArea(3));
    EXPECT_EQ(Describe(DecideRelease(*program, MainArea(3))), Describe({RW, {Step::ApplyConfiguration}}));
    EXPECT_EQ(program->config.currentProfile, 2);
}

// When the active level is switched off, the search goes upward from it and wraps from 3 to 0.
// With 1, 1, 0, 1 enabled and level 1 active, switching 1 off skips the disabled 2 and ends at 3.
// The last enabled level can't be switched off, so an enabled level remains for the active one.
TEST(DpiSwitchRuleTest, LastEnabledLevelStaysAndActiveLevelMovesUpward) {
    const struct {
        const char* name;
        std::array<uint8_t, 4> enabled;
        int32_t level;
        int toggled;
        std::array<uint8_t, 4> enabledAfter;
        // Changes only when the level switched off was the active one; enabling a level never
        // moves it.
        int32_t levelAfter;
    } cases[] = {
        {"enable a disabled level", {1, 0, 0, 0}, 0, 2, {1, 0, 1, 0}, 0},
        {"disable a level that is not active", {1, 1, 0, 0}, 0, 1, {1, 0, 0, 0}, 0},
        {"active level moves to the next enabled", {1, 1, 0, 1}, 1, 1, {1, 0, 0, 1}, 3},
        {"active level 3 wraps to 0", {1, 1, 0, 1}, 3, 3, {1, 1, 0, 0}, 0},
        {"skips disabled levels across the wrap", {0, 1, 0, 1}, 3, 3, {0, 1, 0, 0}, 1},
        {"only enabled level stays enabled and active", {0, 0, 1, 0}, 2, 2, {0, 0, 1, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileSettings s;
        for (int i = 0; i < 4; ++i) s.dpiSetEnabled[i] = c.enabled[i];
        s.dpiLevel = c.level;
        // Changes the settings in place, both the enable flags and the active level, so the two
        // are checked together below.
        ToggleDpiLevel(s, c.toggled);
        // All four flags are compared, not just the toggled one, so a change to another level
        // would show up.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(s.dpiSetEnabled[i], c.enabledAfter[i]) << "level " << i;
        EXPECT_EQ(s.dpiLevel, c.levelAfter);
    }
}

}  // namespace
}  // namespace kdx
