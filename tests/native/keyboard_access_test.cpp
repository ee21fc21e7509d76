/*
 * Checks the keyboard handling and the tree that assistive technology reads, without opening a
 * window. The tests mostly fill a Program through MakeProgram, set its focus or state, pass keys
 * to the Decide functions and then look at the changed model, the returned steps and the composed
 * frame. Steps are plain data here: a profile load is asked for but not carried out. A press may
 * leave its second half to ReleaseKeyPress, so tests that need the finished effect call that as
 * well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/program.h"
#include "ui/access_tree.h"
#include "ui/frame.h"
#include "ui/function_menu.h"
#include "ui/keyboard.h"

namespace kdx {

// Compares edge by edge, so two rectangles without any area are still different when their edges
// differ.
bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Lets a failed comparison print the four edges; the last two numbers are right and bottom, not
// width and height.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

// Areas as on the shipped skin where it matters (captions, the slider stops
// in resolution order with 3400 at the right end); every other area a
// distinct 10-pixel square.
std::unique_ptr<Program> MakeProgram(uint8_t page) {
    auto program = std::make_unique<Program>();
    program->device.devicePresent = 1;  // the status line speaks of the driver
    SkinTables& skin = program->skin;
    // An area is given as left, top, width and height, while the trees report edges: main area 6
    // is {60, 0, 10, 10} here and Rect{60, 0, 70, 10} in the tests. The main, colour and advanced
    // areas lie in rows at 0, 20 and 40, so the centre of one is not inside another and a
    // simulated click hits what it aims at.
    for (int i = 0; i < MAIN_BUTTON_COUNT; ++i) skin.mainButtons[i] = {10 * i, 0, 10, 10, L""};
    for (int i = 0; i < COLOR_BUTTON_COUNT; ++i) skin.colorButtons[i] = {10 * i, 20, 10, 10, L""};
    for (int i = 0; i < ADVANCED_BUTTON_COUNT; ++i) skin.advancedButtons[i] = {10 * i, 40, 10, 10, L""};
    // The position in this list is the area's index: 4 to 8 are the profiles, 9 to 11 the page
    // tabs and 14 to 16 import, export and reset. 12 and 13 have no caption, yet the tree calls
    // them "Minimise" and "Hide to tray", so those names do not come from the skin.
    const wchar_t* const strip[] = {L"Save", L"", L"Discard", L"Apply", L"Profile 1", L"Profile 2", L"Profile 3",
                                    L"Profile 4", L"Profile 5", L"Buttons", L"Macros", L"Lighting", L"", L"",
                                    L"Import Profile", L"Export Profile", L"Factory Reset"};
    for (int i = 0; i < 17; ++i) skin.mainButtons[i].caption = strip[i];
    for (int level = 0; level < 4; ++level) {
        skin.mainButtons[27 + level].caption = L"Level " + std::to_wstring(level + 1);
        // Codes 1 2 3 4 0 from left to right, one row per level.
        const int order[] = {1, 2, 3, 4, 0};
        // An area's index follows the dpi code and its place follows k. For level 1, code 0 has
        // index 45 + 5 = 50 but is placed last, at x = 300 + 50 * 4 = 500, while code 1 has index
        // 51 and stands at 300.
        for (int k = 0; k < 5; ++k) skin.mainButtons[45 + 5 * level + order[k]] = {300 + 50 * k, 100 + 40 * level, 50, 26, L""};
    }
    skin.mainButtons[32].caption = L"Normal";
    skin.mainButtons[33].caption = L"Reverse";
    const wchar_t* const modes[] = {L"Color Cycle", L"Fast Cycle", L"Steady", L"Off"};
    for (int m = 0; m < 4; ++m) skin.colorButtons[m].caption = modes[m];
    const wchar_t* const advanced[] = {L"Import", L"Export", L"Add", L"Delete", L"Record", L"Set", L"Repeat"};
    for (int a = 0; a < 7; ++a) skin.advancedButtons[a].caption = advanced[a];
    skin.nameEditRect = {200, 200, 300, 220};
    skin.warningButtons[0] = {62, 92, 116, 34, L"OK"};
    skin.warningButtons[1] = {202, 92, 116, 34, L"Cancel"};
    // The third entry is no button: its caption is the dialog's question, which WarningTree lists
    // first.
    skin.warningButtons[2] = {52, 26, 320, 40, L"Continue?"};
    const wchar_t* const labels[] = {L"", L"Left Click", L"Right Click", L"Middle Click", L"Forward", L"Back",
                                     L"DPI Cycle", L"Mouse & DPI", L"Multimedia", L"Macros", L"Shortcuts"};
    for (int c = 0; c <= 10; ++c) skin.functionNames[c] = labels[c];

    program->page.page = page;
    ProfileSettings& s = program->config.settings;
    // Button b gets function b + 1, so the eight buttons take labels 1 to 8 in order and "Button
    // 1" reads "Left Click". Label 0 stays unused.
    for (int b = 0; b < BUTTON_COUNT; ++b) s.keyFunction[b] = b + 1;
    for (int i = 0; i < DPI_LEVEL_COUNT; ++i) s.dpiSetEnabled[i] = 1;
    // The level counts from 0 and the profile below from 1: these values make "DPI level 2 active"
    // and "Profile 2" the checked nodes.
    s.dpiLevel = 1;
    program->config.currentProfile = 2;
    program->config.activation.blinkThreadRunning = 1;
    program->page.previewRunning = 1;
    return program;
}

// Keeps the order of the tree, so comparing the result checks reading order as well as wording.
std::vector<std::wstring> Names(const std::vector<AccNode>& tree) {
    std::vector<std::wstring> names;
    for (const AccNode& n : tree) names.push_back(n.name);
    return names;
}

// Builds a press. A test that needs the key going up sets release on the result itself.
KeyInput K(Key key, bool shift = false, bool ctrl = false, bool alt = false) {
    KeyInput k;
    k.key = key;
    k.shift = shift;
    k.ctrl = ctrl;
    k.alt = alt;
    return k;
}

// Enter as the window runs it: the press's steps, then the release's.
Actions Enter(Program& program) {
    // Enter has no visible held state, so its press sets releaseNext when the second half is to
    // follow at once. Without that flag the press was everything, and calling ReleaseKeyPress
    // would add steps the window does not take.
    KeyResult r = DecideKey(program, K(Key::Enter));
    Actions all = r.actions;
    if (r.releaseNext) {
        const Actions release = ReleaseKeyPress(program);
        all.insert(all.end(), release.begin(), release.end());
    }
    return all;
}

const std::vector<std::wstring> STRIP_HEAD = {L"Profile 1", L"Profile 2", L"Profile 3", L"Profile 4", L"Profile 5",
                                              L"Buttons",   L"Macros",    L"Lighting"};
// Save, import and export act on the main page only: elsewhere they are no stops.
const std::vector<std::wstring> MAIN_TAIL = {L"Save",           L"Discard",        L"Apply",
                                             L"Import Profile", L"Export Profile", L"Factory Reset",
                                             L"Minimise",       L"Hide to tray"};
const std::vector<std::wstring> OTHER_TAIL = {L"Discard", L"Apply", L"Factory Reset", L"Minimise", L"Hide to tray"};

// The first list is taken by value and grown, so the shared constants passed in stay unchanged.
std::vector<std::wstring> Join(std::vector<std::wstring> a, const std::vector<std::wstring>& middle,
                               const std::vector<std::wstring>& b) {
    a.insert(a.end(), middle.begin(), middle.end());
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(AccessTree, ChildrenOfEachPageInReadingOrderThenTheStatusLine) {
    // The status line is compared apart from the tails because it is read out but cannot take the
    // focus.
    const std::vector<std::wstring> status = {L"OK,driver is working..."};
    struct Case {
        uint8_t page;
        std::vector<std::wstring> middle;
    } cases[] = {
        {PAGE_MAIN,
         {L"Button 1: Left Click", L"Button 2: Right Click", L"Button 3: Middle Click", L"Button 4: Forward",
          L"Button 5: Back", L"Button 6: DPI Cycle", L"Button 7: Mouse & DPI", L"Button 8: Multimedia", L"Level 1",
          L"DPI level 1 active", L"DPI level 1 slider", L"Level 2", L"DPI level 2 active", L"DPI level 2 slider",
          L"Level 3", L"DPI level 3 active", L"DPI level 3 slider", L"Level 4", L"DPI level 4 active",
          L"DPI level 4 slider", L"Normal", L"Reverse"}},
        {PAGE_LIGHTING, {L"Color Cycle", L"Fast Cycle", L"Steady", L"Off"}},
        {PAGE_ADVANCED,
         {L"Macro name", L"Add", L"Macro list", L"Delete", L"Import", L"Export", L"Macro events", L"Record",
          L"Delays as recorded", L"Fixed delays", L"No delays", L"Fixed delay in ms", L"Include keys sent by programs",
          L"Repeat",
          L"Repeat until stopped", L"Repeat count", L"Variation in ms", L"Set"}},
    };
    for (const Case& c : cases) {
        auto program = MakeProgram(c.page);
        // This selects the "driver is working" text; with 0 the line would prompt for the
        // activation button, as the next test shows.
        program->config.activation.driverActive = 1;
        // On the main page this makes 8 + 22 + 8 = 38 names, and the status line brings the tree
        // to 39.
        std::vector<std::wstring> expected = Join(STRIP_HEAD, c.middle, c.page == PAGE_MAIN ? MAIN_TAIL : OTHER_TAIL);
        expected.push_back(status[0]);
        EXPECT_EQ(Names(MainWindowTree(*program)), expected) << "page " << int(c.page);
        // The tree's focusable children are the focus order.
        EXPECT_EQ(FocusOrder(c.page).size() + 1, expected.size());
    }
}

TEST(AccessTree, RolesStatesValuesAndLocationsFollowTheModelAndTheLoadedSkin) {
    auto program = MakeProgram(PAGE_MAIN);
    ProfileSettings& s = program->config.settings;
    // Index 2 is the level shown as 3. Switching it off unchecks its box and makes its mark and
    // slider unavailable, but all three stay focusable, so the focus order does not depend on the
    // settings.
    s.dpiSetEnabled[2] = 0;
    // Code 2 reads as 1600 dpi. Level 3 keeps code 0, which reads as 3400 dpi although it is the
    // lowest code.
    s.dpiSet[1] = 2;
    s.wheelStatus = 1;
    program->config.activation.driverActive = 0;
    program->config.activation.activationButton = 6;
    // The prompt is in the dark half of its blink here, which the name in the last row must not
    // follow.
    program->config.activation.promptBlinkOn = 0;
    program->keyboard.focus = {AreaTable::Slider, 1};
    const std::vector<AccNode> tree = MainWindowTree(*program);
    // Returns a reference into the tree. A missing name is recorded as a failure and an empty node
    // is handed back, so the remaining rows are still checked; that node is static because a
    // reference to a plain local would dangle.
    const auto find = [&](const std::wstring& name) -> const AccNode& {
        for (const AccNode& n : tree)
            if (n.name == name) return n;
        static AccNode none;
        ADD_FAILURE() << "no node";
        return none;
    };
    struct Row {
        std::wstring name;
        AccRole role;
        uint32_t state;
        std::wstring value;
    } rows[] = {
        {L"Profile 2", AccRole::RadioButton, ACC_FOCUSABLE | ACC_CHECKED, L""},
        {L"Profile 3", AccRole::RadioButton, ACC_FOCUSABLE, L""},
        {L"Buttons", AccRole::PageTab, ACC_FOCUSABLE | ACC_SELECTED, L""},
        {L"Lighting", AccRole::PageTab, ACC_FOCUSABLE, L""},
        {L"Button 3: Middle Click", AccRole::PushButton, ACC_FOCUSABLE | ACC_HAS_POPUP, L""},
        {L"Level 1", AccRole::CheckBox, ACC_FOCUSABLE | ACC_CHECKED, L""},
        {L"Level 3", AccRole::CheckBox, ACC_FOCUSABLE, L""},
        {L"DPI level 2 active", AccRole::RadioButton, ACC_FOCUSABLE | ACC_CHECKED, L""},
        {L"DPI level 3 active", AccRole::RadioButton, ACC_FOCUSABLE | ACC_UNAVAILABLE, L""},
        {L"DPI level 2 slider", AccRole::Slider, ACC_FOCUSABLE | ACC_FOCUSED, L"1600 dpi"},
        {L"DPI level 3 slider", AccRole::Slider, ACC_FOCUSABLE | ACC_UNAVAILABLE, L"3400 dpi"},
        {L"Reverse", AccRole::RadioButton, ACC_FOCUSABLE | ACC_CHECKED, L""},
        {L"Minimise", AccRole::PushButton, ACC_FOCUSABLE, L""},
        // The prompt names the button whatever the blink shows.
        {L"Configuration done,click key [6] to start driver", AccRole::StaticText, 0, L""},
    };
    for (const Row& r : rows) {
        const AccNode& n = find(r.name);
        // The message narrows the wide name character by character, which works because these
        // names are plain ASCII.
        EXPECT_EQ(n.role, r.role) << std::string(r.name.begin(), r.name.end());
        EXPECT_EQ(n.state, r.state) << std::string(r.name.begin(), r.name.end());
        EXPECT_EQ(n.value, r.value) << std::string(r.name.begin(), r.name.end());
    }
    // Counted from 0: the 8 nodes of the strip, the 8 buttons, the 3 nodes of level 1 and the 2
    // that come before the slider in level 2, which makes 21.
    EXPECT_EQ(FocusedNode(tree), 8 + 8 + 3 + 2);
    // Locations are the loaded rectangles; a slider spans its five stops.
    EXPECT_EQ(find(L"Profile 3").location, (Rect{60, 0, 70, 10}));
    // The stops of level 1 start at x = 300 and are 50 wide each, so they end at 300 + 5 * 50 =
    // 550; the row lies from 100 + 40 = 140 down to 140 + 26 = 166.
    EXPECT_EQ(find(L"DPI level 2 slider").location, (Rect{300, 140, 550, 166}));
    // A skin that moves an area moves its node.
    program->skin.mainButtons[6] = {16, 166, 116, 36, L"Profile 3"};
    EXPECT_EQ(find(L"Profile 3").location, (Rect{60, 0, 70, 10}));  // the old tree
    // The first tree holds copies of the rectangles, so a moved area shows only after the tree is
    // built again. The new edges are 16 + 116 = 132 and 166 + 36 = 202.
    for (const AccNode& n : MainWindowTree(*program)) {
        if (n.name == L"Profile 3") {
            EXPECT_EQ(n.location, (Rect{16, 166, 132, 202}));
        }
    }
    // Without the mouse the status line reads as the window shows it.
    program->device.devicePresent = 0;
    EXPECT_EQ(MainWindowTree(*program).back().name, STATUS_NOT_CONNECTED);
}

TEST(Keyboard, TabWalksTheFocusOrderBothWaysAndTurnsTheRingOn) {
    auto program = MakeProgram(PAGE_LIGHTING);
    // Nothing has the focus at the start, and without a focus there is no ring.
    EXPECT_FALSE(TakeFrameSnapshot(*program).focusRing.has_value());
    // With nothing focused, Tab goes to the first stop of the order, which is Profile 1 and not
    // main area 0.
    KeyResult r = DecideKey(*program, K(Key::Tab));
    EXPECT_TRUE(r.handled && r.focusMoved);
    EXPECT_EQ(program->keyboard.focus, (AreaRef{AreaTable::Main, 4}));
    EXPECT_EQ(ComposeFrame(TakeFrameSnapshot(*program)).focusRing, (Rect{40, 0, 50, 10}));
    DecideKey(*program, K(Key::Tab, true));
    EXPECT_EQ(program->keyboard.focus, (AreaRef{AreaTable::Main, 13}));  // wraps to hide
    // The order is not that of the indices: going back from 13 the stops are 12 (minimise), 16
    // (factory reset) and 3 (apply).
    DecideKey(*program, K(Key::Tab, true));
    DecideKey(*program, K(Key::Tab, true));
    DecideKey(*program, K(Key::Tab, true));
    EXPECT_EQ(program->keyboard.focus, (AreaRef{AreaTable::Main, 3}));  // apply: no export or import here
    // Three steps lead forward again to 13, the last stop. Of the next nine, the first wraps to
    // Profile 1, seven more reach the Lighting tab, and the ninth enters the page's own areas.
    for (int i = 0; i < 3; ++i) DecideKey(*program, K(Key::Tab));
    for (int i = 0; i < 9; ++i) DecideKey(*program, K(Key::Tab));
    EXPECT_EQ(program->keyboard.focus, (AreaRef{AreaTable::Color, 0}));
    EXPECT_EQ(ComposeFrame(TakeFrameSnapshot(*program)).focusRing, (Rect{0, 20, 10, 30}));
    // The ring grows with the display's scale.
    EXPECT_EQ(ComposeFrame(TakeFrameSnapshot(*program)).focusRingWidth, FOCUS_RING_WIDTH);
    // 192 is twice the normal 96 dots per inch, hence twice the width.
    program->skin.dpi = 192;
    EXPECT_EQ(ComposeFrame(TakeFrameSnapshot(*program)).focusRingWidth, 2 * FOCUS_RING_WIDTH);
    // In the skin's accent, or the program's own when it names none.
    EXPECT_EQ(ComposeFrame(TakeFrameSnapshot(*program)).focusRingColour, FOCUS_RING_COLOUR);
    program->skin.accent = 0xFF4000;
    // The accent is one number with red in the highest byte: 0xFF4000 splits into FF, 40 and 00.
    EXPECT_EQ(ComposeFrame(TakeFrameSnapshot(*program)).focusRingColour, (Colour{0xFF, 0x40, 0x00}));
    // From nothing, Shift+Tab starts at the end.
    auto other = MakeProgram(PAGE_MAIN);
    DecideKey(*other, K(Key::Tab, true));
    EXPECT_EQ(other->keyboard.focus, (AreaRef{AreaTable::Main, 13}));
    // A child control shows its own focus: no ring.
    auto advanced = MakeProgram(PAGE_ADVANCED);
    // Eight stops of the strip come first, so the ninth Tab lands on the name box.
    for (int i = 0; i < 9; ++i) DecideKey(*advanced, K(Key::Tab));
    EXPECT_EQ(advanced->keyboard.focus, (AreaRef{AreaTable::Control, CONTROL_NAME_BOX}));
    EXPECT_FALSE(TakeFrameSnapshot(*advanced).focusRing.has_value());
    // The key is left to the control, where on a painted area the same key would press it.
    EXPECT_EQ(DecideKey(*advanced, K(Key::Space)).handled, false);
}

// A stop that a press does nothing on is a trap for keyboard users: every
// stop of every page changes the model, the page or asks for a step beyond
// a repaint.
TEST(Keyboard, EveryStopActsOnItsPage) {
    for (uint8_t page : {PAGE_MAIN, PAGE_LIGHTING, PAGE_ADVANCED}) {
        for (const AreaRef& area : FocusOrder(page)) {
            // Sliders answer to the arrows and child controls handle their own keys, so Enter is
            // not expected to do anything on either.
            if (area.table == AreaTable::Slider || area.table == AreaTable::Control) continue;
            // The tab of the page shown is the selected tab: pressing it stays.
            if (area == AreaRef{AreaTable::Main, 9 + page}) continue;
            // A fresh program for each stop, so that what one press changed cannot make the next
            // one look effective.
            auto program = MakeProgram(page);
            // Every choice starts away from the area, so that choosing it changes something.
            program->config.currentProfile = 1;
            // Area 32 chooses wheel status 0, so for it the wheel starts at 1; for the other areas
            // 0 will do. The next two lines do the same for the first lighting mode and for area
            // 41, which chooses level 0.
            program->config.settings.wheelStatus = area.index == 32 ? 1 : 0;
            program->config.settings.ledStatus = area.index == 0 ? 1 : 0;
            program->config.settings.dpiLevel = area.index == 41 ? 1 : 0;
            const ProfileSettings before = program->config.settings;
            program->keyboard.focus = area;
            const Actions actions = Enter(*program);
            // Repaints do not count as an effect, because an area that merely redraws itself would
            // pass for a working one.
            const bool stepped = std::any_of(actions.begin(), actions.end(), [](const Action& a) {
                return a.step != Step::RepaintWindow && a.step != Step::RepaintRegion && a.step != Step::PaintNow;
            });
            const bool changed = !(program->config.settings == before) || program->page.page != page ||
                                 program->config.currentProfile != 1;
            EXPECT_TRUE(stepped || changed) << "page " << int(page) << " table " << int(area.table) << " area "
                                            << area.index;
        }
    }
}

// However the page changes, the focus on the old page's area goes, and the
// ring with it; the keys that changed the page keep it on their tab.
TEST(Keyboard, APageChangeClearsTheFocusRing) {
    // The slot is a button's area on the main page (17 + 5), so it has no place on the page the
    // click leads to.
    const AreaRef slot{AreaTable::Main, 22}, macrosTab{AreaTable::Main, 10};
    {
        SCOPED_TRACE("pointer");
        auto program = MakeProgram(PAGE_MAIN);
        program->keyboard.focus = slot;
        program->keyboard.cues = true;
        const Point at = AreaCentre(program->skin, macrosTab);
        // The pointer takes the full route of move, press and release, as the window would report
        // it; the effects are checked after the release.
        DecideMove(*program, at);
        DecidePress(*program, at);
        DecideRelease(*program, at);
        EXPECT_EQ(program->page.page.load(), PAGE_ADVANCED);
        // A default AreaRef stands for no focus at all.
        EXPECT_EQ(program->keyboard.focus, AreaRef{});
        EXPECT_FALSE(TakeFrameSnapshot(*program).focusRing.has_value());
        // Space now presses nothing (it pressed the slot's old place before).
        EXPECT_FALSE(DecideKey(*program, K(Key::Space)).handled);
    }
    {
        SCOPED_TRACE("screen reader");
        auto program = MakeProgram(PAGE_ADVANCED);
        program->keyboard.focus = {AreaTable::Control, CONTROL_EVENT_LIST};
        program->keyboard.cues = true;
        // PressArea is the way in that needs neither a pointer position nor a key. It covers the
        // first half, and ReleaseKeyPress completes it.
        PressArea(*program, {AreaTable::Main, 11});
        ReleaseKeyPress(*program);
        EXPECT_EQ(program->page.page.load(), PAGE_LIGHTING);
        EXPECT_EQ(program->keyboard.focus, AreaRef{});
    }
    for (Key key : {Key::Enter, Key::Space}) {
        SCOPED_TRACE(int(key));
        auto program = MakeProgram(PAGE_MAIN);
        program->keyboard.focus = macrosTab;
        program->keyboard.cues = true;
        // No release is sent here, not even for Space: a page tab changes the page on the press
        // itself, unlike the profile in the Space test below.
        DecideKey(*program, K(key));
        EXPECT_EQ(program->page.page.load(), PAGE_ADVANCED);
        // The focus may stay because the tab strip is part of each page, so the focused tab is
        // still there after the change.
        EXPECT_EQ(program->keyboard.focus, macrosTab);
        EXPECT_EQ(ComposeFrame(TakeFrameSnapshot(*program)).focusRing, (Rect{100, 0, 110, 10}));
    }
}

// The lists' own keys, only on the list that has them and only on the press
// (the release is taken too, or the system would open a menu of its own).
TEST(Keyboard, ListKeysAskForTheirCommands) {
    // The same key has a different meaning on each control, so a row names both. Delete belongs to
    // the event list alone; on the macro list and in the name box it is left to the control, and
    // with Shift held the event list leaves it too.
    struct Row {
        int32_t control;
        KeyInput key;
        bool handled;
        ListCommand command;
    } rows[] = {
        {CONTROL_EVENT_LIST, K(Key::ContextMenu), true, ListCommand::EventMenu},
        {CONTROL_EVENT_LIST, K(Key::ContextMenu, true), true, ListCommand::EventMenu},  // Shift+F10
        {CONTROL_EVENT_LIST, K(Key::F2), true, ListCommand::EditDelay},
        {CONTROL_EVENT_LIST, K(Key::Delete), true, ListCommand::DeleteEvent},
        {CONTROL_EVENT_LIST, K(Key::Delete, true), false, ListCommand::None},
        {CONTROL_EVENT_LIST, K(Key::Enter), false, ListCommand::None},
        {CONTROL_MACRO_LIST, K(Key::ContextMenu), true, ListCommand::MacroMenu},
        {CONTROL_MACRO_LIST, K(Key::F2), false, ListCommand::None},
        {CONTROL_MACRO_LIST, K(Key::Delete), false, ListCommand::None},
        {CONTROL_NAME_BOX, K(Key::Delete), false, ListCommand::None},
        {CONTROL_NAME_BOX, K(Key::ContextMenu), false, ListCommand::None},
    };
    for (const Row& r : rows) {
        auto program = MakeProgram(PAGE_ADVANCED);
        program->keyboard.focus = {AreaTable::Control, r.control};
        const KeyResult got = DecideKey(*program, r.key);
        EXPECT_EQ(got.handled, r.handled) << r.control << " key " << int(r.key.key);
        EXPECT_EQ(got.list, r.command) << r.control << " key " << int(r.key.key);
        // A list command travels in its own field, and the steps stay empty.
        EXPECT_TRUE(got.actions.empty());
        KeyInput up = r.key;
        up.release = true;
        const KeyResult release = DecideKey(*program, up);
        // Press and release must agree: a release is taken exactly when its press was, but it
        // carries no command, or the command would run twice.
        EXPECT_EQ(release.handled, r.handled);
        EXPECT_EQ(release.list, ListCommand::None);
    }
}

// Enter on each stop takes exactly the steps of a pointer click there.
TEST(Keyboard, EnterOnEveryAreaDoesWhatAClickDoes) {
    for (uint8_t page : {PAGE_MAIN, PAGE_LIGHTING, PAGE_ADVANCED}) {
        for (const AreaRef& area : FocusOrder(page)) {
            if (area.table == AreaTable::Slider || area.table == AreaTable::Control) continue;
            // Two equal programs, one driven by the key and one by the pointer, so that neither
            // sees the effects of the other.
            auto byKey = MakeProgram(page);
            auto byPointer = MakeProgram(page);
            byKey->keyboard.focus = area;
            const Actions keyActions = Enter(*byKey);

            const Point at = AreaCentre(byPointer->skin, area);
            // The move comes first because a press acts on what the pointer is over.
            DecideMove(*byPointer, at);
            Actions pointer = DecidePress(*byPointer, at);
            const Actions release = DecideRelease(*byPointer, at);
            pointer.insert(pointer.end(), release.begin(), release.end());
            const std::string where = "page " + std::to_string(page) + " table " +
                                      std::to_string(int(area.table)) + " area " + std::to_string(area.index);
            // The lists are compared as a whole, so the order of the steps counts too, repaints
            // included.
            EXPECT_EQ(keyActions, pointer) << where;
            EXPECT_EQ(byKey->page.page.load(), byPointer->page.page.load()) << where;
            EXPECT_EQ(byKey->config.currentProfile.load(), byPointer->config.currentProfile.load()) << where;
            EXPECT_TRUE(byKey->config.settings == byPointer->config.settings) << where;
            // What the pointer was over comes back.
            EXPECT_EQ(byKey->page.mainHover.load(), HOVER_NONE) << where;
        }
    }
}

TEST(Keyboard, SpaceShowsThePressedLookUntilItsRelease) {
    auto program = MakeProgram(PAGE_MAIN);
    // Area 30 stands for whatever the mouse happens to be over; the key press has to borrow this
    // field and give it back.
    program->page.mainHover = 30;  // the pointer rests elsewhere
    program->keyboard.focus = {AreaTable::Main, 6};
    KeyResult down = DecideKey(*program, K(Key::Space));
    EXPECT_TRUE(down.handled);
    // Unlike Enter, Space waits for the real key to come up, so the caller must not send the
    // release itself.
    EXPECT_FALSE(down.releaseNext);
    EXPECT_EQ(program->page.buttonDown.load(), 1);
    // The pressed look is drawn from the hover and the button state, so the key puts the focused
    // area in the pointer's place for as long as it is held.
    EXPECT_EQ(program->page.mainHover.load(), 6);
    EXPECT_TRUE(DecideKey(*program, K(Key::Space)).actions.empty());  // auto-repeat
    KeyInput up = K(Key::Space);
    up.release = true;
    const KeyResult released = DecideKey(*program, up);
    // Area 6 is Profile 3, as the profiles start at area 4. The load stands between two repaints,
    // one for the button coming up and one for the result.
    EXPECT_EQ(released.actions,
              (Actions{{Step::RepaintWindow}, {Step::LoadProfile, 3}, {Step::RepaintWindow}}));
    EXPECT_EQ(program->page.buttonDown.load(), 0);
    EXPECT_EQ(program->page.mainHover.load(), 30);
    EXPECT_EQ(program->config.currentProfile.load(), 2);  // chosen when the load is carried out
}

TEST(Keyboard, ArrowsMoveSlidersInScreenOrderAndChooseInGroups) {
    auto program = MakeProgram(PAGE_MAIN);
    ProfileSettings& s = program->config.settings;
    program->keyboard.focus = {AreaTable::Slider, 2};
    // This local name hides kdx::Step for the rest of the test, which is why the step further down
    // is written in full.
    struct Step {
        Key key;
        int code;  // dpiSet[2] after the key
    } steps[] = {{Key::Right, 2}, {Key::Right, 3}, {Key::Right, 4}, {Key::Right, 0},
                 {Key::Right, 0}, {Key::Left, 4},  {Key::Left, 3}};
    // Going right, the codes run 1, 2, 3, 4, 0, so adding one to the code is not enough. The rows
    // also check the right end: another Right leaves code 0 in place, and Left leads back from it
    // to 4.
    s.dpiSet[2] = 1;  // 1200, the leftmost stop
    for (const Step& step : steps) {
        KeyResult r = DecideKey(*program, K(step.key));
        if (r.releaseNext) ReleaseKeyPress(*program);
        EXPECT_EQ(s.dpiSet[2], step.code);
        // The model also keeps the index of the area the slider stands on, which has to follow the
        // code. For level index 2 and code 0 it is 45 + 10 + 0 = 55.
        EXPECT_EQ(program->config.dpiSliderArea[2], 45 + 10 + step.code);
    }
    EXPECT_FALSE(DecideKey(*program, K(Key::Up)).handled);

    program->keyboard.focus = {AreaTable::Main, 32};
    // In a group an arrow does two things at once: it moves the focus and chooses what it lands
    // on, without a further key.
    KeyResult wheel = DecideKey(*program, K(Key::Down));
    if (wheel.releaseNext) ReleaseKeyPress(*program);
    EXPECT_EQ(s.wheelStatus, 1);
    EXPECT_EQ(program->keyboard.focus, (AreaRef{AreaTable::Main, 33}));
    EXPECT_TRUE(wheel.focusMoved);

    auto lighting = MakeProgram(PAGE_LIGHTING);
    lighting->keyboard.focus = {AreaTable::Color, 0};
    // Groups wrap where sliders stop: Up from the first mode goes to the last one, "Off".
    KeyResult mode = DecideKey(*lighting, K(Key::Up));
    if (mode.releaseNext) ReleaseKeyPress(*lighting);
    EXPECT_EQ(lighting->config.settings.ledStatus, 3);
    EXPECT_EQ(lighting->keyboard.focus, (AreaRef{AreaTable::Color, 3}));

    // The recorder's delay choices are a group too (the choice is the window's step).
    auto advanced = MakeProgram(PAGE_ADVANCED);
    advanced->keyboard.focus = {AreaTable::Advanced, ADVANCED_DELAYS_FIRST};
    const KeyResult delays = DecideKey(*advanced, K(Key::Up));
    // The argument counts from 0, so 2 is the last of the three delay choices, where the focus has
    // wrapped to as well.
    EXPECT_NE(std::find(delays.actions.begin(), delays.actions.end(), Action{kdx::Step::ChooseRecordDelays, 2}),
              delays.actions.end());
    EXPECT_EQ(advanced->keyboard.focus, (AreaRef{AreaTable::Advanced, ADVANCED_DELAYS_LAST}));
}

TEST(Keyboard, CtrlTabChangesPagesAltDigitChoosesProfilesEscapeIsNotTaken) {
    auto program = MakeProgram(PAGE_MAIN);
    KeyResult r = DecideKey(*program, K(Key::Tab, false, true));
    EXPECT_EQ(program->page.page.load(), PAGE_ADVANCED);
    // The focus goes to the new page's tab, so that it does not stay on an area of the page that
    // was left.
    EXPECT_EQ(program->keyboard.focus, (AreaRef{AreaTable::Main, 10}));
    // The macro page has child controls, and creating them is the window's work, so it is
    // requested as a step.
    EXPECT_NE(std::find(r.actions.begin(), r.actions.end(), Action{Step::CreateMacroControls}), r.actions.end());
    // Back from the macro page to the main page, then past the start round to lighting.
    DecideKey(*program, K(Key::Tab, true, true));
    DecideKey(*program, K(Key::Tab, true, true));
    EXPECT_EQ(program->page.page.load(), PAGE_LIGHTING);

    KeyInput alt = K(Key::Digit, false, false, true);
    alt.digit = 5;
    KeyResult profile = DecideKey(*program, alt);
    // The load is requested in the release half, so the digit press alone would leave this list
    // without it.
    const Actions release = ReleaseKeyPress(*program);
    EXPECT_TRUE(profile.handled);
    EXPECT_EQ(program->config.currentProfile.load(), 2);  // chosen when the load is carried out
    EXPECT_NE(std::find(release.begin(), release.end(), Action{Step::LoadProfile, 5}), release.end());
    // There are five profiles; a digit beyond them is not taken rather than clamped to the last
    // one.
    alt.digit = 6;
    EXPECT_FALSE(DecideKey(*program, alt).handled);

    program->keyboard.focus = {AreaTable::Main, 3};
    EXPECT_FALSE(DecideKey(*program, K(Key::Escape)).handled);
}

TEST(Keyboard, FunctionMenuKeys) {
    // The rows share this state and sub, so each key starts where the row before it ended. A row
    // put in the middle shifts the expectations of those after it.
    FunctionMenuState menu;
    menu.menuHover = HOVER_NONE;
    int32_t sub = HOVER_NONE;
    struct Row {
        // subRows is how many second-level rows the caller says there are, and 0 means none. Enter
        // on row 9 does nothing with 0, and with 3 it moves to the first of them. Both levels
        // count from 1 and wrap: Up from 1 gives 10.
        Key key;
        int32_t subRows;
        int32_t menuHover, subHover;
        bool chooseFirst, chooseSub, close;
    } rows[] = {
        {Key::Down, 0, 1, HOVER_NONE, false, false, false},
        {Key::Up, 0, 10, HOVER_NONE, false, false, false},
        {Key::Down, 0, 1, HOVER_NONE, false, false, false},
        {Key::Enter, 0, 1, HOVER_NONE, true, false, false},
        {Key::Right, 0, 1, HOVER_NONE, false, false, false},  // not a group
        {Key::Up, 0, 10, HOVER_NONE, false, false, false},
        {Key::Right, 10, 10, 1, false, false, false},
        {Key::Up, 10, 10, 10, false, false, false},
        {Key::Space, 10, 10, 10, false, true, false},
        {Key::Left, 10, 10, HOVER_NONE, false, false, false},
        {Key::Up, 0, 9, HOVER_NONE, false, false, false},
        {Key::Enter, 0, 9, HOVER_NONE, false, false, false},  // no macros: nothing to enter
        {Key::Enter, 3, 9, 1, false, false, false},
        {Key::Escape, 3, 9, HOVER_NONE, false, false, false},  // leaves the second level
        {Key::Escape, 0, 9, HOVER_NONE, false, false, true},
    };
    int n = 0;
    for (const Row& r : rows) {
        // The function changes both hovers in place. The result reports what the caller has to do:
        // choose a row of either level, or close the menu.
        const MenuKeyResult got = DecideMenuKey(menu, sub, r.subRows, K(r.key));
        // While the menu is open it takes these keys even when they change nothing, so they do not
        // reach the window behind it.
        EXPECT_TRUE(got.handled) << n;
        EXPECT_EQ(menu.menuHover, r.menuHover) << n;
        EXPECT_EQ(sub, r.subHover) << n;
        EXPECT_EQ(got.chooseFirst, r.chooseFirst) << n;
        EXPECT_EQ(got.chooseSub, r.chooseSub) << n;
        EXPECT_EQ(got.close, r.close) << n;
        ++n;
    }
}

TEST(Keyboard, WarningDialogKeys) {
    // As in the menu test, the rows build on one another.
    WarningState state;
    state.warningHover = WARNING_OK;  // the pointer rests on OK: Enter still does nothing
    struct Row {
        KeyInput key;
        // An end of 0 keeps the dialog open; otherwise it is the button the dialog closes with.
        // The first Tab selects OK instead of moving on to Cancel, so the pointer's hover is not a
        // starting point for the keys. Once a key has selected a button, Enter and Space press it.
        int32_t hover, end;
    } rows[] = {
        {K(Key::Enter), WARNING_OK, 0},
        {K(Key::Tab), WARNING_OK, 0},
        {K(Key::Tab), WARNING_CANCEL, 0},
        {K(Key::Tab, true), WARNING_OK, 0},
        {K(Key::Space), WARNING_OK, WARNING_OK},
        {K(Key::Right), WARNING_CANCEL, 0},
        {K(Key::Enter), WARNING_CANCEL, WARNING_CANCEL},
        {K(Key::Escape), WARNING_CANCEL, WARNING_CANCEL},
    };
    for (const Row& r : rows) {
        const WarningKeyResult got = DecideWarningKey(state, r.key);
        EXPECT_TRUE(got.handled);
        EXPECT_EQ(state.warningHover, r.hover);
        EXPECT_EQ(got.end, r.end);
    }
    auto program = MakeProgram(PAGE_MAIN);
    EXPECT_EQ(Names(WarningTree(program->skin, WARNING_CANCEL)),
              (std::vector<std::wstring>{L"Continue?", L"OK", L"Cancel"}));
    // The question is node 0, so the buttons are nodes 1 and 2.
    EXPECT_EQ(FocusedNode(WarningTree(program->skin, WARNING_CANCEL)), 2);
}

TEST(AccessTree, MenuRowsNameTheirFunctionsAndMarkTheSelectedOne) {
    auto program = MakeProgram(PAGE_MAIN);
    // The hover counts rows from 1, so row 8 is element 7 of the tree.
    program->menu.menuHover = 8;
    const std::vector<AccNode> first = FirstLevelMenuTree(*program, 170, 26, true);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first[2].name, L"Middle Click");
    EXPECT_EQ(first[7].state, ACC_FOCUSABLE | ACC_HAS_POPUP | ACC_HOT | ACC_FOCUSED);
    // Rows are 26 high and 170 wide, so element 7 starts at 7 * 26 = 182, measured from the menu's
    // own top.
    EXPECT_EQ(first[7].location, (Rect{0, 182, 170, 208}));
    EXPECT_EQ(FocusedNode(first), 7);
    // The label for the first row of the media group; MakeProgram names functions 0 to 10 and
    // leaves this one without a text.
    program->skin.functionNames[21] = L"Play/Pause";
    const std::vector<AccNode> sub = SecondLevelMenuTree(*program, GROUP_MEDIA, 6, 1, 170, 26, true);
    ASSERT_EQ(sub.size(), 6u);
    EXPECT_EQ(sub[0].name, L"Play/Pause");
    EXPECT_EQ(FocusedNode(sub), 0);
    // Once the second level has the keyboard, the first level's group row is
    // only the selected one, not the focus.
    const std::vector<AccNode> handedOver = FirstLevelMenuTree(*program, 170, 26, false);
    EXPECT_EQ(handedOver[7].state, ACC_FOCUSABLE | ACC_HAS_POPUP | ACC_HOT);
    // -1 means that no node has the focus. At any time just one of the two levels may claim it, or
    // a screen reader would be told of two places at once.
    EXPECT_EQ(FocusedNode(handedOver), -1);
    // The second level follows the same rule: with the flag off its hovered row is not the focus
    // either.
    EXPECT_EQ(FocusedNode(SecondLevelMenuTree(*program, GROUP_MEDIA, 6, 1, 170, 26, false)), -1);
}

// Arrows by place: a made-up window of three rows,
//   A  B
//   C      D (lower, right of B's column)
//      E   (under B, wide)
TEST(AccessTree, NavigationByPlaceGoesToTheNearestNodeThatWay) {
    const auto node = [](const wchar_t* name, Rect r) {
        AccNode n;
        n.name = name;
        n.location = r;
        return n;
    };
    // The status node has an empty rectangle and stands for things without a place on the window.
    const std::vector<AccNode> nodes = {
        node(L"A", {0, 0, 40, 20}),     node(L"B", {100, 0, 140, 20}), node(L"C", {0, 40, 40, 60}),
        node(L"D", {200, 50, 240, 70}), node(L"E", {90, 80, 190, 100}), node(L"status", {0, 0, 0, 0}),
    };
    // Overlap with the starting node across the direction of travel counts before distance. From B
    // (x 100 to 140) down, D is nearer at y 50, but its 200 to 240 shares no column with B, while
    // E's 90 to 190 does. An index past the end, such as 9, gives -1 instead of reading beyond the
    // list.
    struct Row {
        int from;
        NavDirection direction;
        int to;
    } rows[] = {
        {0, NavDirection::Right, 1},  // same row
        {0, NavDirection::Down, 2},   // same column, though E is nearer diagonally than nothing
        {1, NavDirection::Down, 4},   // E overlaps B's column; D is nearer but off to the side
        {1, NavDirection::Left, 0},
        {2, NavDirection::Up, 0},
        {2, NavDirection::Right, 3},  // D's span overlaps C's row
        {3, NavDirection::Left, 2},
        {4, NavDirection::Up, 1},
        {0, NavDirection::Up, -1},    // nothing above
        {0, NavDirection::Left, -1},
        {3, NavDirection::Right, -1},
        {5, NavDirection::Down, -1},  // no place, no neighbours
        {9, NavDirection::Down, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(NodeByPlace(nodes, r.from, r.direction), r.to) << r.from << " dir " << int(r.direction);
    // On the real tree: down from Button 1 is Button 2 when the slots stand in a column.
    auto program = MakeProgram(PAGE_MAIN);
    // Puts the slots into one column with steps of 30 and a height of 24, clear of the slider
    // stops that start at x = 300.
    for (int b = 0; b < BUTTON_COUNT; ++b) program->skin.mainButtons[17 + b] = {20, 100 + 30 * b, 120, 24, L""};
    const std::vector<AccNode> tree = MainWindowTree(*program);
    // NodeByPlace works with positions in the tree, so the names have to be turned into indices
    // first.
    const auto index = [&](const std::wstring& name) {
        for (size_t i = 0; i < tree.size(); ++i)
            if (tree[i].name == name) return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(NodeByPlace(tree, index(L"Button 1: Left Click"), NavDirection::Down), index(L"Button 2: Right Click"));
    EXPECT_EQ(NodeByPlace(tree, index(L"Button 3: Middle Click"), NavDirection::Up), index(L"Button 2: Right Click"));
}

}  // namespace
}  // namespace kdx
