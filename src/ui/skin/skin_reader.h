// Reading the skin description files: one value split into seven fields, and
// the layout tables filled from them at start-up.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "ui/skin/skin_scale.h"
#include "ui/skin/skin_tables.h"

namespace kdx {

struct Program;
class ProfileFilePort;

constexpr int SKIN_FIELD_COUNT = 7;
// The profile reader's buffer: values are cut to 259 characters.
constexpr size_t SKIN_VALUE_BUFFER = 260;

struct SkinEntry {
    std::array<std::wstring, SKIN_FIELD_COUNT> fields;
};

// Splits a value at its commas: fields 0..5 are the first six parts, field 6
// is everything after the sixth comma (further commas included). Blanks stay
// in the fields. `tooManyCommas` tells whether the value had more than six.
SkinEntry SplitSkinValue(const std::wstring& value, bool* tooManyCommas = nullptr);

// Reads key `index` of `section`. A missing file shows TextId::FileMissing and
// gives nothing: the caller then runs the close sequence and stops start-up.
// A value with more than six commas shows TextId::SkinValueBad and is used as
// split. A missing section or key gives seven empty fields.
std::optional<SkinEntry> ReadSkinEntry(Program& program, const std::wstring& file, const std::wstring& section,
                                       int index);

// Numbers of the files are kept within +-SKIN_COORDINATE_LIMIT. A hand-edited
// file can hold anything up to the reader's 2147483647; clamping here, where
// every area enters the program, keeps every sum made of areas later (x +
// width, a centred text, the knob, a menu under an area, a child window's
// right - left) inside 32 bits. No screen comes near the limit.
constexpr int32_t SKIN_COORDINATE_LIMIT = 1 << 24;

// Fields 1..4 as x, y, width, height; field 5 the caption.
SkinButton SkinButtonFrom(const SkinEntry& entry);
// Fields 1..4 as x, y, width, height, turned into left, top, right, bottom.
Rect RectFrom(const SkinEntry& entry);
// The skin's accent "r,g,b" (each 0..255) as 0xRRGGBB; -1 when the value is
// empty or not three such numbers.
int32_t ParseSkinAccent(const std::wstring& value);

// File names in the skins folder.
inline const std::wstring SKIN_MAIN_FILE = L"skin_main_en.ini";
inline const std::wstring SKIN_COLOR_FILE = L"skin_color_en.ini";
inline const std::wstring SKIN_ADVANCED_FILE = L"skin_advance_en.ini";
inline const std::wstring SKIN_WARNING_FILE = L"LBWarning_en.ini";

// The set ChooseSkinSet picks for `dpi` among the sets of `skinsDir` that
// are present (a set is present when its main file is).
SkinSetChoice ChooseInstalledSkinSet(ProfileFilePort& files, const std::wstring& skinsDir, int32_t dpi);

// Fills program.skin from the four description files in start-up order (main
// areas and function names, lighting areas, advanced areas and the four
// control rectangles, warning dialog areas). False as soon as a file is
// missing; its message has been shown and nothing after it was read.
// The files come from the set ChooseInstalledSkinSet picks for
// program.skin.dpi; a set drawn for another scale has its coordinates scaled
// to the display. The captions and
// labels are those of program.language where it has them. Each file is read
// once, whatever the number of its keys.
bool LoadSkinTables(Program& program);

}  // namespace kdx
