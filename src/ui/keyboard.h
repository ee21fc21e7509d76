// The keyboard on the skinned windows: moving the focus over the areas, and
// keys that do what a click does. A key press on an area is decided by the
// same press and release decisions as the pointer (ui/interaction.h), with
// the area as the one under the pointer; the window carries out the steps.
#pragma once

#include <cstdint>

#include "ui/access_tree.h"
#include "ui/interaction.h"
#include "ui/warning.h"

namespace kdx {

struct Program;

// ContextMenu: the context-menu key or Shift+F10.
enum class Key : uint8_t { Tab, Space, Enter, Escape, Left, Right, Up, Down, Digit, ContextMenu, F2, Delete };

// What a key asks of the advanced page's lists; the window carries it out on
// the list's selected line.
enum class ListCommand : uint8_t { None, EventMenu, EditDelay, DeleteEvent, MacroMenu };

struct KeyInput {
    Key key = Key::Tab;
    bool shift = false, ctrl = false, alt = false;
    bool release = false;  // the key went up
    int digit = 0;         // Key::Digit: 1..9
};

struct KeyResult {
    bool handled = false;  // false: the key goes its ordinary way
    Actions actions;       // carry out first
    bool releaseNext = false;  // then carry out ReleaseKeyPress
    bool focusMoved = false;
    bool stateChanged = false;
    bool valueChanged = false;
    ListCommand list = ListCommand::None;  // carry out after the actions
};

// A key on the main window. program.keyboard.focus must name the child
// control that has the focus when one has; keys other than Tab, Ctrl+Tab,
// Alt+digit and the lists' keys (the context-menu key on either list, F2 and
// Delete on the event list) are then the control's own. A key that changes
// the page keeps the focus on the tab it pressed.
KeyResult DecideKey(Program& program, const KeyInput& key);

// The press half of a click on the area (a slider has none: nothing happens).
KeyResult PressArea(Program& program, AreaRef area);
// The release half after the press's steps ran; puts back what the pointer
// was over.
Actions ReleaseKeyPress(Program& program);

// The area's centre, where the press and release happen.
Point AreaCentre(const SkinTables& skin, AreaRef area);

// The function menus: Up / Down move the selected row of the level in use,
// Right (or Enter / Space on a group row) enters the second level, Left
// leaves it, Enter / Space choose, Escape leaves the second level or closes
// the menu. `subHover` is the second level's selected row (HOVER_NONE while
// the first level is in use); `subRows` its row count (0 when there is none).
struct MenuKeyResult {
    bool handled = false;
    bool repaintFirst = false;
    bool repaintSub = false;
    bool chooseFirst = false;  // as a release on the first level's selected row
    bool chooseSub = false;    // as a release on the second level's selected row
    bool close = false;
};
MenuKeyResult DecideMenuKey(FunctionMenuState& state, int32_t& subHover, int32_t subRows, const KeyInput& key);

// The warning dialog: Tab, Shift+Tab and the arrows move between OK and
// Cancel (shown as the hover look), Enter / Space press the one selected,
// Escape is Cancel. `end` is the code to end the dialog with, 0 to go on.
struct WarningKeyResult {
    bool handled = false;
    bool repaint = false;
    int32_t end = 0;
};
WarningKeyResult DecideWarningKey(WarningState& state, const KeyInput& key);

}  // namespace kdx
