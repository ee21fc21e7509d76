/*
 * Picks the skin set that suits a display's DPI and converts coordinates drawn for that set to the
 * display. ChooseSkinSet yields a set and a reduced fraction; ScaleSkinTables applies such a
 * fraction to the areas in place. All the arithmetic is in integers, widened to 64 bits for the
 * products.
 */
#include "ui/skin/skin_scale.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace kdx {

SkinSetChoice ChooseSkinSet(int32_t dpi, const std::vector<int32_t>& available) {
    if (dpi <= 0) dpi = BASE_DPI;
    std::vector<int32_t> sets = available;
    sets.push_back(100);
    std::sort(sets.begin(), sets.end());
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
    // The display's scale in percent is dpi * 100 / 96; compared as
    // dpi * 100 against percent * 96 to stay exact.
    const int64_t display = int64_t(dpi) * 100;
    int32_t chosen = 0;
    for (int32_t s : sets)
        if (s > 0 && int64_t(s) * BASE_DPI == display) chosen = s;
    // The list is sorted, so the first larger set is the nearest. At 168 DPI with 150 and 200
    // present, 16800 lies below 200 * 96 = 19200: set 200 is taken, with factor 7 / 8.
    if (chosen == 0)
        for (int32_t s : sets)
            if (s > 0 && int64_t(s) * BASE_DPI > display) {
                chosen = s;
                break;
            }
    // Here the last match wins, which is the largest of the smaller sets. At 120 DPI with only
    // 100, the factor is 12000 / 9600 = 5 / 4.
    if (chosen == 0)
        for (int32_t s : sets)
            if (s > 0 && int64_t(s) * BASE_DPI < display) chosen = s;
    if (chosen == 0) chosen = 100;
    SkinSetChoice c;
    c.setPercent = chosen;
    const int64_t num = display, den = int64_t(chosen) * BASE_DPI;
    const int64_t g = std::gcd(num, den);
    c.num = int32_t(num / g);
    c.den = int32_t(den / g);
    return c;
}

std::wstring SkinSetFolder(const std::wstring& skinsDir, int32_t percent) {
    if (percent == 100) return skinsDir;
    return skinsDir + L"\\scale-" + std::to_wstring(percent);
}

int32_t ScaleCoordinate(int32_t v, int32_t num, int32_t den) {
    if (den <= 0) return v;
    const int64_t n = int64_t(v) * num;
    // Integer division truncates towards zero, so negatives are rounded as their mirror image: at
    // 5 / 4, 2 becomes 3 and -2 becomes -3.
    const int64_t r = n >= 0 ? (2 * n + den) / (2 * int64_t(den)) : -((-2 * n + den) / (2 * int64_t(den)));
    return int32_t(std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

namespace {

void ScaleButton(SkinButton& b, int32_t num, int32_t den) {
    const int32_t x0 = ScaleCoordinate(b.x, num, den), y0 = ScaleCoordinate(b.y, num, den);
    // The right edge is scaled, not the width. At 5 / 4, x = 2 and width 3 give edges 3 and 6; a
    // neighbour starting at 5 also lands on 6.
    const int32_t x1 = ScaleCoordinate(int32_t(int64_t(b.x) + b.width), num, den);
    const int32_t y1 = ScaleCoordinate(int32_t(int64_t(b.y) + b.height), num, den);
    b.x = x0;
    b.y = y0;
    b.width = x1 - x0;
    b.height = y1 - y0;
}

void ScaleRect(Rect& r, int32_t num, int32_t den) {
    r = Rect{ScaleCoordinate(r.left, num, den), ScaleCoordinate(r.top, num, den), ScaleCoordinate(r.right, num, den),
             ScaleCoordinate(r.bottom, num, den)};
}

}  // namespace

void ScaleSkinTables(SkinTables& skin, int32_t num, int32_t den) {
    if (num == den) return;
    for (SkinButton& b : skin.mainButtons) ScaleButton(b, num, den);
    for (SkinButton& b : skin.colorButtons) ScaleButton(b, num, den);
    for (SkinButton& b : skin.advancedButtons) ScaleButton(b, num, den);
    for (SkinButton& b : skin.warningButtons) ScaleButton(b, num, den);
    for (Rect* r : {&skin.countEditRect, &skin.nameEditRect, &skin.macroListRect, &skin.eventListRect,
                    &skin.fixedDelayEditRect, &skin.variationEditRect})
        ScaleRect(*r, num, den);
}

}  // namespace kdx
