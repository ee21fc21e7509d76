#include "ui/controls/menu_look.h"

namespace kdx {

MenuItemSize MeasureMenuItem(const MenuItemRecord& record, int charWidth) {
    const int width = static_cast<int>(record.text.size()) * charWidth;
    return {width, record.id == 0 ? 1 : MENU_ITEM_HEIGHT};
}

namespace {

uint8_t Channel(uint8_t start, uint8_t end, int row, int height) {
    const int step = height > 0 ? static_cast<int>((static_cast<double>(end) - start) / height) : 0;
    return static_cast<uint8_t>((start + step * row) & 0xFF);
}

}  // namespace

Rgb MenuGradientRow(int y, int top, int height) {
    const int row = y - top;
    return {Channel(MENU_GRADIENT_TOP.r, MENU_GRADIENT_BOTTOM.r, row, height),
            Channel(MENU_GRADIENT_TOP.g, MENU_GRADIENT_BOTTOM.g, row, height),
            Channel(MENU_GRADIENT_TOP.b, MENU_GRADIENT_BOTTOM.b, row, height)};
}

}  // namespace kdx
