// A macro record as the files store it: its 1064 bytes as 3192 decimal digits,
// three per byte with leading zeros ("000".."255"), no separators.
#pragma once

#include <string>

#include "macro/macro_model.h"

namespace kdx {

std::wstring EncodeMacroDigits(const MacroBytes& bytes);

// Reads the value in groups of three characters from its start; each group
// goes through the decimal-prefix rule and keeps its low 8 bits. A group
// without digits, or missing because the value is short, gives 0; characters
// past the 3192nd are ignored.
MacroBytes DecodeMacroDigits(const std::wstring& value);

}  // namespace kdx
