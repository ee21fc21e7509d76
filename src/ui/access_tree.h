// What assistive technology and the keyboard see of the skinned windows: the
// interactive areas of the page shown and the strip in reading order, each
// with a name, a role, its states, a value and its place, all taken from the
// loaded skin tables and the model. The window layer only wraps the nodes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/language.h"
#include "ui/page_state.h"
#include "ui/skin/skin_tables.h"

namespace kdx {

struct Program;

enum class AccRole : uint8_t { PushButton, RadioButton, PageTab, CheckBox, Slider, StaticText, EditText, List,
                               MenuItem };

// States, as bits.
constexpr uint32_t ACC_PRESSED = 1u << 0;
constexpr uint32_t ACC_CHECKED = 1u << 1;
constexpr uint32_t ACC_SELECTED = 1u << 2;
constexpr uint32_t ACC_FOCUSED = 1u << 3;
constexpr uint32_t ACC_FOCUSABLE = 1u << 4;
constexpr uint32_t ACC_UNAVAILABLE = 1u << 5;
constexpr uint32_t ACC_HAS_POPUP = 1u << 6;
constexpr uint32_t ACC_HOT = 1u << 7;  // the selected row of a menu

// The advanced page's child controls, as focus stops.
constexpr int32_t CONTROL_NAME_BOX = 0;
constexpr int32_t CONTROL_MACRO_LIST = 1;
constexpr int32_t CONTROL_EVENT_LIST = 2;
constexpr int32_t CONTROL_COUNT_BOX = 3;
constexpr int32_t CONTROL_FIXED_DELAY_BOX = 4;
constexpr int32_t CONTROL_VARIATION_BOX = 5;

struct AccNode {
    AreaRef area;  // table None for the status line
    std::wstring name;
    AccRole role = AccRole::PushButton;
    uint32_t state = 0;
    std::wstring value;
    Rect location;  // client coordinates of the window
    std::wstring defaultAction;  // empty: none
};

// The focus stops of the page shown, in reading order: profiles, tabs, then
// the page's own areas (slots, per DPI level its switch, active-level
// selector and slider, wheel; lighting modes; the macro page's areas and
// child controls), then save, discard, apply, import, export, reset,
// minimise, hide (save, import and export on the main page only, the one
// where they act).
std::vector<AreaRef> FocusOrder(uint8_t page);

// Where an area is on the window (a slider: the span of its five stops).
Rect AreaLocation(const SkinTables& skin, AreaRef area);

// The level's stops from left to right on the loaded skin (ties by top).
std::vector<int32_t> SliderStopsInOrder(const SkinTables& skin, int level);

// The main window's children: every focus stop, then the status line as
// static text. Takes Program::lock for the model. The focused node carries
// ACC_FOCUSED.
std::vector<AccNode> MainWindowTree(Program& program);
// Index into the tree of the focused area, or -1.
int FocusedNode(const std::vector<AccNode>& tree);
// The status line as read out: the activation prompt always names the button,
// whatever the blink shows at the moment.
std::wstring StatusLineForReaders(Program& program);

// The function menus: one node per row of the level (the first level's ten
// rows, or a second level's rows), the selected row hot, and focused while
// the level has the keyboard (the first level hands it to a second level
// that has a row selected).
std::vector<AccNode> FirstLevelMenuTree(Program& program, int32_t itemWidth, int32_t itemHeight, bool hasKeyboard);
std::vector<AccNode> SecondLevelMenuTree(Program& program, int32_t group, int32_t rows, int32_t hover,
                                         int32_t itemWidth, int32_t itemHeight, bool hasKeyboard);

// Navigation by place on the window: the node nearest to node `from` in the
// direction, among the nodes lying wholly beyond its edge there, those in
// its row or column (spans overlapping across the direction) first; -1 when
// there is none. Nodes without a place take no part.
enum class NavDirection : uint8_t { Up, Down, Left, Right };
int NodeByPlace(const std::vector<AccNode>& nodes, int from, NavDirection direction);

// The warning dialog: the message as static text, then OK and Cancel.
std::vector<AccNode> WarningTree(const SkinTables& skin, int32_t warningHover,
                                 const Language& language = BuiltInEnglish());

}  // namespace kdx
