// The one reader of numbers in initialisation files: the decimal-prefix rule
// every value of config.ini, the skin files and the macro files is read with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kdx {

class ProfileFilePort;

// Skips leading blanks (space, tab, CR, LF, VT, FF), takes an optional sign
// and the longest run of ASCII digits that follows; anything after them is
// ignored, and text without such digits reads as 0 ("  12x" is 12, "x12",
// "- 5" and "" are 0). A value beyond the 32-bit range gives INT32_MAX or
// INT32_MIN, as the Windows C runtime's _wtoi documents for overflow.
int32_t ReadDecimalPrefix(std::wstring_view text);

// Reads at most maxChars characters of the value (a buffer of maxChars + 1)
// and applies the decimal-prefix rule; a missing file, section or key is 0.
int32_t ReadIniNumber(ProfileFilePort& files, const std::wstring& file, const std::wstring& section,
                      const std::wstring& key, size_t maxChars);

}  // namespace kdx
