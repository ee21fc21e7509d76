// Text compared without regard to case the way Windows compares file names
// (CompareStringOrdinal ignoring case): each UTF-16 unit is taken through the
// one-to-one uppercase mapping of Unicode where it maps back, so "É" is "é"
// and "Д" is "д", while "ı" is not "I", "ß" is not "SS" and nothing depends
// on a locale.
#pragma once

#include <string>
#include <string_view>

namespace kdx {

// The uppercase of one character of the Basic Multilingual Plane; others
// (surrogates on Windows, code points above U+FFFF on Linux) stay as they are.
wchar_t UpcaseChar(wchar_t c);

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b);
// The text with every character uppercased: equal keys for equal names.
std::wstring UpcaseText(std::wstring_view text);

}  // namespace kdx
