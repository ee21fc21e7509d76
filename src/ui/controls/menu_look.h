// The look of the program's owner-drawn popup menus, as pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace kdx {

struct MenuItemRecord {
    std::wstring text;
    int32_t id = 0;  // command; -1 opens a submenu; 0 separator
};

constexpr int MENU_RECORD_CAPACITY = 30;
constexpr int MENU_ITEM_HEIGHT = 20;
constexpr int MENU_CHAR_WIDTH = 8;
constexpr int MENU_TEXT_INDENT = 10;
constexpr int MENU_SEPARATOR_INDENT = 25;

struct MenuItemSize {
    int width;
    int height;
};

// 20 pixels high and 8 per character (a language with wider letters gives
// its own width); a separator is 1 pixel high.
MenuItemSize MeasureMenuItem(const MenuItemRecord& record, int charWidth = MENU_CHAR_WIDTH);

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

constexpr Rgb MENU_TEXT = {255, 255, 255};
constexpr Rgb MENU_BACKGROUND = {0, 120, 153};
constexpr Rgb MENU_SEPARATOR_LIGHT = {255, 0, 0};
constexpr Rgb MENU_SEPARATOR_DARK = {0, 0, 255};
constexpr Rgb MENU_GRADIENT_TOP = {0, 0, 255};
constexpr Rgb MENU_GRADIENT_BOTTOM = {0, 255, 255};

// Colour of row y of the selected item's gradient, whose shrunk rectangle
// starts at top and is height rows high: each channel steps by
// (end - start) / height, truncated, per row.
Rgb MenuGradientRow(int y, int top, int height);

}  // namespace kdx
