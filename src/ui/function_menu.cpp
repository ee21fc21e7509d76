/*
 * Holds the decisions behind a two-level menu that assigns a function code to a mouse button. A
 * mask image's size gives a geometry, MenuRowAt turns a pointer position into a row counted from
 * 1, and the choice functions turn that row into a code or nothing. ChooseFunction stores the code
 * and keeps at least one button on left click. The paint functions use the same geometry, so the
 * drawn rows and the hit-tested rows agree. Functions taking a Program lock it for the model data
 * they touch; the others work on their arguments alone.
 */
#include "ui/function_menu.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "base/program.h"

namespace kdx {

MenuGeometry FirstLevelGeometry(int32_t maskWidth, int32_t maskHeight) {
    MenuGeometry g;
    g.itemWidth = std::max(maskWidth, 0);
    // A mask 205 high gives rows of 20 and a window of 201; the 5 spare pixels belong to no row.
    // Negative sizes become 0, and then no point hits a row.
    g.itemHeight = std::max(maskHeight, 0) / FIRST_LEVEL_IMAGE_ROWS;
    g.windowHeight = FIRST_LEVEL_IMAGE_ROWS * g.itemHeight + 1;
    g.rows = FIRST_LEVEL_HIT_ROWS;
    return g;
}

MenuGeometry SecondLevelGeometry(int32_t maskWidth, int32_t maskHeight, int32_t subItemCount) {
    MenuGeometry g;
    g.itemWidth = std::max(maskWidth, 0);
    // The height is divided by the image's 12 rows, not by the rows in use, so rows keep their
    // height whatever the group. A mask 240 high with 8 rows gives a window of 161.
    g.itemHeight = std::max(maskHeight, 0) / SECOND_LEVEL_IMAGE_ROWS;
    g.rows = std::max(subItemCount, 0);
    g.windowHeight = g.rows == 0 ? 0 : g.rows * g.itemHeight + 1;
    return g;
}

int32_t MenuRowAt(const MenuGeometry& geometry, Point point) {
    if (point.x < 0 || point.x >= geometry.itemWidth) return HOVER_NONE;
    for (int32_t k = 1; k <= geometry.rows; ++k) {
        // Each row includes its top edge but not its bottom one: at height 20, y 19 is row 1 and y
        // 20 is row 2.
        if (point.y >= geometry.itemHeight * (k - 1) && point.y < geometry.itemHeight * k) return k;
    }
    return HOVER_NONE;
}

int32_t SubItemCount(int32_t group, int32_t macroCount) {
    switch (group) {
        case GROUP_MOUSE: return 8;
        case GROUP_MEDIA: return 6;
        case GROUP_MACRO: return std::clamp<int32_t>(macroCount, 0, MAX_MACROS);
        case GROUP_SHORTCUT: return 10;
        default: return 0;
    }
}

Point FirstLevelOrigin(const SkinButton& slotArea, Point mainWindowTopLeft) {
    return {mainWindowTopLeft.x + slotArea.x, mainWindowTopLeft.y + slotArea.y + slotArea.height};
}

Point SecondLevelOrigin(int32_t group, Point firstTopLeft, int32_t firstItemWidth, int32_t firstItemHeight,
                        int32_t macroCount) {
    const int32_t top = firstTopLeft.y;
    int32_t y = top;
    // With equal row heights on both levels, each group's last row sits beside the row that opened
    // it. The mouse group's 8 rows start one row above the top and end at row 7; 3 macros start
    // six rows down and end at row 9.
    switch (group) {
        case GROUP_MOUSE: y = top - firstItemHeight; break;
        case GROUP_MEDIA: y = top + 2 * firstItemHeight; break;
        // The group's last row lines up with the macro row, whatever the count.
        case GROUP_MACRO: y = top + (9 - std::clamp<int32_t>(macroCount, 0, MAX_MACROS)) * firstItemHeight; break;
        default: break;
    }
    return {firstTopLeft.x + firstItemWidth, y};
}

std::optional<int32_t> FirstLevelChoice(int32_t menuHover) {
    if (menuHover >= 1 && menuHover <= FIRST_LEVEL_DIRECT_ROWS) return menuHover;
    return std::nullopt;
}

std::optional<int32_t> SecondLevelChoice(int32_t group, int32_t row, int32_t subItemCount) {
    // The row must fit both the caller's count and the group's own limit, so too large a count
    // cannot yield a code beyond the group's range.
    if (row < 1 || row > subItemCount || row > SubItemCount(group, MAX_MACROS)) return std::nullopt;
    switch (group) {
        case GROUP_MOUSE: return 10 + row;
        case GROUP_MEDIA: return 20 + row;
        case GROUP_MACRO: return FN_MACRO_BASE + row - 1;
        case GROUP_SHORTCUT: return 30 + row;
        default: return std::nullopt;
    }
}

bool WarningNeeded(const ProfileSettings& settings, int32_t slot) {
    for (int32_t other = FIRST_FUNCTION_SLOT; other <= LAST_FUNCTION_SLOT; ++other) {
        // The slot's own button is skipped because its code is the one being replaced.
        if (other != slot && settings.keyFunction[other - FIRST_FUNCTION_SLOT] == FN_LEFT_CLICK) return false;
    }
    return true;
}

void EnsureLeftClick(ProfileSettings& settings, int32_t slot) {
    if (!IsFunctionSlot(slot)) return;
    // Must run after the new code is stored, since the check counts the changed button too.
    if (CountButtonsWithCode(settings, FN_LEFT_CLICK) > 0) return;
    // Index of the next button; the last button keeps it itself (no wrap).
    const int32_t next = std::min(slot - FIRST_FUNCTION_SLOT + 1, BUTTON_COUNT - 1);
    settings.keyFunction[next] = FN_LEFT_CLICK;
}

bool WarningNeeded(Program& program, int32_t slot) {
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    return WarningNeeded(program.config.settings, slot);
}

void ChooseFunction(Program& program, int32_t slot, int32_t code) {
    if (!IsFunctionSlot(slot)) return;
    {
        // One lock covers both writes, so no other holder sees the settings without a left click.
        // It is released before the repaint request.
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        program.config.settings.keyFunction[slot - FIRST_FUNCTION_SLOT] = code;
        EnsureLeftClick(program.config.settings, slot);
    }
    if (program.ports.ui != nullptr) program.ports.ui->RequestRepaint();
}

int32_t MenuMacroCount(Program& program) {
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    return std::clamp<int32_t>(program.macros.macroCount, 0, MAX_MACROS);
}

std::vector<std::wstring> SecondLevelLabels(Program& program, int32_t group, int32_t subItemCount) {
    std::vector<std::wstring> labels;
    // Limits the rows to what the group can have, which also keeps the macro index inside the
    // table.
    const int32_t count = std::clamp<int32_t>(subItemCount, 0, SubItemCount(group, MAX_MACROS));
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    for (int32_t row = 1; row <= count; ++row) {
        const std::optional<int32_t> code = SecondLevelChoice(group, row, count);
        if (group == GROUP_MACRO)
            labels.push_back(program.macros.macros[static_cast<size_t>(row - 1)].Name());
        else
            labels.push_back(code && *code < FUNCTION_LABEL_COUNT ? program.skin.functionNames[*code] : L"");
    }
    return labels;
}

namespace {

SkinButton RowArea(const MenuGeometry& g, int32_t row) {
    return {0, g.itemHeight * (row - 1), g.itemWidth, g.itemHeight, L""};
}

MenuPaintPlan PaintRows(const MenuGeometry& g, int32_t hover, bool pressed, int32_t textRows,
                        const std::function<std::wstring(int32_t)>& labelOf) {
    MenuPaintPlan plan;
    plan.width = g.itemWidth;
    plan.height = g.windowHeight;
    // Only a hovered row is copied; the other rows stay as the canvas shows them.
    if (hover >= 1 && hover <= g.rows) {
        const SkinButton row = RowArea(g, hover);
        plan.copies.push_back(
            {pressed ? FrameImage::Down : FrameImage::Over, row.x, row.y, row.width, row.height, row.x, row.y});
    }
    for (int32_t k = 1; k <= textRows; ++k) {
        FrameText text;
        text.text = labelOf(k);
        text.area = RowArea(g, k);
        text.colour = k == hover ? TEXT_RED : TEXT_WHITE;
        plan.texts.push_back(std::move(text));
    }
    return plan;
}

}  // namespace

MenuPaintPlan FirstLevelPaint(const MenuGeometry& geometry, int32_t hover, bool pressed,
                              const std::array<std::wstring, FUNCTION_LABEL_COUNT>& functionNames) {
    // Rows count from 1 and match the codes, so row k reads label k directly.
    return PaintRows(geometry, hover, pressed, FIRST_LEVEL_IMAGE_ROWS,
                     [&](int32_t k) { return functionNames[static_cast<size_t>(k)]; });
}

MenuPaintPlan SecondLevelPaint(const MenuGeometry& geometry, int32_t hover, bool pressed,
                               const std::vector<std::wstring>& labels) {
    // Takes the smaller count, so a short label list leaves the last rows without text instead of
    // being read past its end.
    const int32_t rows = std::min<int32_t>(geometry.rows, static_cast<int32_t>(labels.size()));
    return PaintRows(geometry, hover, pressed, rows,
                     [&](int32_t k) { return labels[static_cast<size_t>(k - 1)]; });
}

}  // namespace kdx
