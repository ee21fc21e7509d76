// Skins for display scales: which set of the skins folder serves a monitor's
// DPI, and the coordinates of a set that was drawn for another scale.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/skin/skin_tables.h"

namespace kdx {

// The DPI at which one skin pixel is one screen pixel.
constexpr int32_t BASE_DPI = 96;
// The scales a window follows: what a monitor could report beyond them is
// taken as the nearest (50 % to 1000 %).
constexpr int32_t MIN_DPI = 48, MAX_DPI = 960;
constexpr int32_t ClampDpi(int32_t dpi) { return dpi < MIN_DPI ? MIN_DPI : dpi > MAX_DPI ? MAX_DPI : dpi; }
// Sets the generated skins folder holds: 100 % is the folder itself, the
// others are in its subfolders "scale-NNN".
constexpr std::array<int32_t, 5> SKIN_SET_SCALES = {100, 125, 150, 175, 200};

// The set to read and the factor (num / den) that takes its coordinates and
// pictures to the display.
struct SkinSetChoice {
    int32_t setPercent = 100;
    int32_t num = 1, den = 1;
    bool Unscaled() const { return num == den; }
    bool operator==(const SkinSetChoice& o) const { return setPercent == o.setPercent && num == o.num && den == o.den; }
};

// The exact scale if a set has it; otherwise the nearest larger set scaled
// down; otherwise the nearest smaller one scaled up (for a third-party skin
// with only the 100 % set, that set). `available` lists the sets present;
// the 100 % set is taken to be present. A DPI of 0 or less counts as 96.
SkinSetChoice ChooseSkinSet(int32_t dpi, const std::vector<int32_t>& available);

// The folder of a set: skinsDir itself for 100 %.
std::wstring SkinSetFolder(const std::wstring& skinsDir, int32_t percent);

// v * num / den rounded to the nearest integer, halves away from zero.
int32_t ScaleCoordinate(int32_t v, int32_t num, int32_t den);

// Every rectangle of the tables scaled edge by edge, so that areas which
// touch or keep apart still do.
void ScaleSkinTables(SkinTables& skin, int32_t num, int32_t den);

// Where the program draws the slider knob right of its stop, in screen
// pixels at every scale; a knob picture resampled from another scale is
// shifted so that it still lands on the stop's centre.
constexpr int32_t KNOB_OFFSET_X = 7;

}  // namespace kdx
