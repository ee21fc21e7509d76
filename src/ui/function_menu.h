// The two-level menu that chooses a mouse button's function: which row the
// pointer is on, what each row offers, where the second level goes, what a
// release chooses, and what each level paints. The window layer only carries
// these decisions out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/config_model.h"
#include "ui/frame.h"
#include "ui/interaction.h"
#include "ui/page_state.h"
#include "ui/skin/skin_tables.h"

namespace kdx {

struct Program;

// Main areas of the function slots of buttons 1..8 (button = slot - 16).
constexpr int32_t FIRST_FUNCTION_SLOT = 17;
constexpr int32_t LAST_FUNCTION_SLOT = 24;
inline bool IsFunctionSlot(int32_t slot) { return slot >= FIRST_FUNCTION_SLOT && slot <= LAST_FUNCTION_SLOT; }

// Rows stacked in the menu images, and the rows the first level hit-tests
// (more than it draws: the window's shape keeps the pointer off the extra two).
constexpr int32_t FIRST_LEVEL_IMAGE_ROWS = 10;
constexpr int32_t FIRST_LEVEL_HIT_ROWS = 12;
constexpr int32_t SECOND_LEVEL_IMAGE_ROWS = 12;
constexpr int32_t FIRST_LEVEL_DIRECT_ROWS = 6;  // rows 1..6 choose their own code

// First-level rows that open a second level.
constexpr int32_t GROUP_MOUSE = 7;     // codes 11..18
constexpr int32_t GROUP_MEDIA = 8;     // codes 21..26
constexpr int32_t GROUP_MACRO = 9;     // one code per macro, 41 + index
constexpr int32_t GROUP_SHORTCUT = 10; // codes 31..40
inline bool IsGroupRow(int32_t row) { return row >= GROUP_MOUSE && row <= GROUP_SHORTCUT; }

// Window sizes; the shape decides what is visible, so a larger image is cut off.
constexpr int32_t FIRST_LEVEL_WINDOW_WIDTH = 300, FIRST_LEVEL_WINDOW_HEIGHT = 300;
constexpr int32_t SECOND_LEVEL_WINDOW_WIDTH = 300, SECOND_LEVEL_WINDOW_HEIGHT = 400;

// The second level finds the first by this title.
inline const wchar_t* const FIRST_LEVEL_TITLE = L"MainMenuDlg";

struct MenuImageNames {
    const wchar_t* mask;  // only its size is used
    const wchar_t* normal;
    const wchar_t* over;
    const wchar_t* down;
};
inline constexpr MenuImageNames FIRST_LEVEL_IMAGES = {L"menu_mask.jpg", L"menu_normal.jpg", L"menu_over.jpg",
                                                       L"menu_down.jpg"};
// The names of the second level's images contain a blank.
inline constexpr MenuImageNames SECOND_LEVEL_IMAGES = {L"advanced menu_mask.jpg", L"advanced menu_normal.jpg",
                                                        L"advanced menu_over.jpg", L"advanced menu_down.jpg"};

struct MenuGeometry {
    int32_t itemWidth = 0;
    int32_t itemHeight = 0;
    int32_t windowHeight = 0;  // rows x itemHeight + 1: the line under the last row is no row
    int32_t rows = 0;          // rows hit-tested
};

// From the mask image's size. Rows that do not divide the height leave the
// remainder out of every row.
MenuGeometry FirstLevelGeometry(int32_t maskWidth, int32_t maskHeight);
// subItemCount rows; no rows gives an empty window (height 0).
MenuGeometry SecondLevelGeometry(int32_t maskWidth, int32_t maskHeight, int32_t subItemCount);

// Row 1..geometry.rows under the point, or HOVER_NONE.
int32_t MenuRowAt(const MenuGeometry& geometry, Point point);

// Rows of the second level of a group; the macro group has one per macro
// (a count read from a file is kept within 0..12). Not a group: 0.
int32_t SubItemCount(int32_t group, int32_t macroCount);

// Screen position of the first level: the slot's bottom-left corner.
Point FirstLevelOrigin(const SkinButton& slotArea, Point mainWindowTopLeft);

// Screen position of the second level beside the first (whose window's
// top-left is `firstTopLeft`, with the first level's item size). The macro
// group's top moves with the number of macros.
Point SecondLevelOrigin(int32_t group, Point firstTopLeft, int32_t firstItemWidth, int32_t firstItemHeight,
                        int32_t macroCount);

// The code a release chooses: rows 1..6 of the first level; a row
// 1..subItemCount of a group's second level. A group row, no row or a row
// outside the level chooses nothing.
std::optional<int32_t> FirstLevelChoice(int32_t menuHover);
std::optional<int32_t> SecondLevelChoice(int32_t group, int32_t row, int32_t subItemCount);

// A warning is needed unless some button other than the slot's holds code 1.
bool WarningNeeded(const ProfileSettings& settings, int32_t slot);
// After the slot's button changed: when no button holds code 1 any more, the
// next button gets it (button 8 itself when it was the one changed).
void EnsureLeftClick(ProfileSettings& settings, int32_t slot);
// Takes Program::lock.
bool WarningNeeded(Program& program, int32_t slot);

// Writes the code into the slot's button, keeps a button on code 1 (under
// Program::lock) and asks the main window to repaint. Nothing for a slot
// outside 17..24.
void ChooseFunction(Program& program, int32_t slot, int32_t code);

// The macro count as the menus use it (under Program::lock, kept within 0..12).
int32_t MenuMacroCount(Program& program);

// The texts of a group's second-level rows: function labels, or the macro
// names for the macro group (under Program::lock).
std::vector<std::wstring> SecondLevelLabels(Program& program, int32_t group, int32_t subItemCount);

// One level's picture: the normal image is the canvas; the hovered row is
// copied from the over or down image (FrameImage::Over / Down), then every
// row's text is drawn centred in its row, red when hovered, else white.
struct MenuPaintPlan {
    int32_t width = 0, height = 0;  // canvas area copied to the window
    std::vector<AreaCopy> copies;
    std::vector<FrameText> texts;
};
// First level: rows 1..10 show the labels of codes 1..10.
MenuPaintPlan FirstLevelPaint(const MenuGeometry& geometry, int32_t hover, bool pressed,
                              const std::array<std::wstring, FUNCTION_LABEL_COUNT>& functionNames);
// Second level: row a shows labels[a - 1].
MenuPaintPlan SecondLevelPaint(const MenuGeometry& geometry, int32_t hover, bool pressed,
                               const std::vector<std::wstring>& labels);

}  // namespace kdx
