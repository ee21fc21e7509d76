// The core's case rule for program names against Windows' own for file names
// (CompareStringOrdinal ignoring case), over every character of the Basic
// Multilingual Plane.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "base/text_case.h"

namespace kdx {
namespace {

bool SameForWindows(wchar_t a, wchar_t b) { return ::CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL; }

TEST(TextCaseWinTest, SameCharactersAsCompareStringOrdinal) {
    std::string mismatches;
    int count = 0;
    const auto note = [&](wchar_t a, wchar_t b, bool core) {
        if (++count > 20) return;
        char line[80];
        std::snprintf(line, sizeof line, "U+%04X U+%04X: core %s, Windows %s\n", static_cast<unsigned>(a),
                      static_cast<unsigned>(b), core ? "same" : "different", core ? "different" : "same");
        mismatches += line;
    };
    for (unsigned code = 1; code <= 0xFFFF; ++code) {
        if (code >= 0xD800 && code < 0xE000) continue;
        const wchar_t c = static_cast<wchar_t>(code);
        // The core's uppercase, and Windows' invariant one.
        const wchar_t core = UpcaseChar(c);
        wchar_t windows = c;
        if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &c, 1, &windows, 1, nullptr, nullptr, 0) != 1)
            windows = c;
        for (wchar_t other : {core, windows}) {
            const bool same = SameIgnoringCase(std::wstring(1, c), std::wstring(1, other));
            if (same != SameForWindows(c, other)) note(c, other, same);
        }
    }
    EXPECT_EQ(count, 0) << mismatches;
}

}  // namespace
}  // namespace kdx
