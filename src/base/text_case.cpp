#include "base/text_case.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kdx {

namespace {

struct UpcaseRow {
    uint16_t first, last;
    uint8_t step;
    int32_t offset;
};

constexpr UpcaseRow UPCASE_ROWS[] = {
#include "base/upcase_table.inc"
};

}  // namespace

wchar_t UpcaseChar(wchar_t c) {
    const uint32_t code = static_cast<uint32_t>(c);
    if (code < 0x61) return c;
    if (code <= 0x7A) return static_cast<wchar_t>(code - 0x20);
    if (code < 0x80 || code > 0xFFFF) return c;
    // The last row that starts at or before the character.
    const UpcaseRow* end = std::end(UPCASE_ROWS);
    const UpcaseRow* row =
        std::upper_bound(std::begin(UPCASE_ROWS), end, code, [](uint32_t v, const UpcaseRow& r) { return v < r.first; });
    if (row == std::begin(UPCASE_ROWS)) return c;
    --row;
    if (code > row->last || (code - row->first) % row->step != 0) return c;
    return static_cast<wchar_t>(static_cast<int32_t>(code) + row->offset);
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && UpcaseChar(a[i]) != UpcaseChar(b[i])) return false;
    return true;
}

std::wstring UpcaseText(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = UpcaseChar(c);
    return out;
}

}  // namespace kdx
