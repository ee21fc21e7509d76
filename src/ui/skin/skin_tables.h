// Layout tables read from the skin description files at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/geometry.h"

namespace kdx {

// Areas come from the skin reader, which keeps their numbers small enough
// for these sums (SKIN_COORDINATE_LIMIT).
struct SkinButton {
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::wstring caption;
    bool Contains(int32_t px, int32_t py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    Rect AsRect() const { return {x, y, x + width, y + height}; }
};

constexpr int MAIN_BUTTON_COUNT = 80;
constexpr int COLOR_BUTTON_COUNT = 12;
// The advanced page's first fourteen areas, then repeat until stopped (14),
// the recorder's delay choices (15..17), their captions (18..21) and the
// recorder's switch for keys sent by programs (22).
constexpr int ADVANCED_BUTTON_COUNT = 23;
constexpr int WARNING_BUTTON_COUNT = 3;
constexpr int FUNCTION_LABEL_COUNT = 55;

struct SkinTables {
    std::array<SkinButton, MAIN_BUTTON_COUNT> mainButtons;
    std::array<SkinButton, COLOR_BUTTON_COUNT> colorButtons;
    std::array<SkinButton, ADVANCED_BUTTON_COUNT> advancedButtons;
    std::array<SkinButton, WARNING_BUTTON_COUNT> warningButtons;
    std::array<std::wstring, FUNCTION_LABEL_COUNT> functionNames;
    Rect countEditRect, nameEditRect, macroListRect, eventListRect;
    // The recorder's fixed pause and the macro's variation: empty when the
    // skin places no box for them.
    Rect fixedDelayEditRect, variationEditRect;
    int32_t maskWidth = 0, maskHeight = 0;
    // The skin's accent as 0xRRGGBB ([ACCENT] 0=r,g,b of the main file), or
    // -1 when the skin names none.
    int32_t accent = -1;

    // The display DPI the tables are read for (set before reading them), the
    // folder of the set they came from and the factor num / den that took its
    // coordinates to the display (1 / 1 when the set was drawn for it).
    int32_t dpi = 96;
    std::wstring setDir;
    int32_t setPercent = 100;
    int32_t scaleNum = 1, scaleDen = 1;
};

}  // namespace kdx
