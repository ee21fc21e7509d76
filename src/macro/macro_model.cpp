#include "macro/macro_model.h"

namespace kdx {

// The name field is UTF-16 whatever wchar_t is; where wchar_t holds whole code
// points (Linux: tests and kdxctl) surrogate pairs are joined and split here.
constexpr bool WIDE_IS_UTF32 = sizeof(wchar_t) == 4;

bool HoldsControlCharacter(const std::wstring& text) {
    for (wchar_t c : text)
        if (IsNameControlCharacter(static_cast<uint32_t>(c))) return true;
    return false;
}

std::wstring MacroRecord::Name() const {
    std::wstring text;
    for (size_t i = 0; i < name.size() && name[i] != 0; ++i) {
        uint32_t unit = name[i];
        if (WIDE_IS_UTF32 && unit >= 0xD800 && unit < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (name[i + 1] - 0xDC00u);
            ++i;
        }
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

void MacroRecord::SetName(const std::wstring& text) {
    name.fill(0);
    size_t n = 0;
    for (wchar_t c : text) {
        const uint32_t code = static_cast<uint32_t>(c);
        if (WIDE_IS_UTF32 && code >= 0x10000) {
            if (n + 2 >= name.size()) break;  // never half a pair
            name[n++] = static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10));
            name[n++] = static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
            continue;
        }
        if (n + 1 >= name.size()) break;
        name[n++] = static_cast<uint16_t>(code);
    }
}

MacroBytes EncodeMacroBytes(const MacroRecord& r) {
    MacroBytes b{};
    for (int i = 0; i < MACRO_NAME_UNITS; ++i) {
        b[2 * i] = static_cast<uint8_t>(r.name[i] & 0xFF);
        b[2 * i + 1] = static_cast<uint8_t>(r.name[i] >> 8);
    }
    b[40] = r.repeatMode;
    b[41] = static_cast<uint8_t>(r.repeatCount & 0xFF);
    b[42] = static_cast<uint8_t>(r.repeatCount >> 8);
    b[43] = r.eventCount;
    for (int k = 0; k < MAX_MACRO_EVENTS; ++k) {
        const MacroEvent& e = r.events[k];
        b[44 + 4 * k] = e.virtualKey;
        b[45 + 4 * k] = e.action;
        b[46 + 4 * k] = static_cast<uint8_t>(e.delayMs & 0xFF);
        b[47 + 4 * k] = static_cast<uint8_t>(e.delayMs >> 8);
    }
    return b;
}

MacroRecord DecodeMacroBytes(const MacroBytes& b) {
    MacroRecord r;
    for (int i = 0; i < MACRO_NAME_UNITS; ++i)
        r.name[i] = static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    r.repeatMode = b[40];
    r.repeatCount = static_cast<uint16_t>(b[41] | (b[42] << 8));
    r.eventCount = b[43];
    for (int k = 0; k < MAX_MACRO_EVENTS; ++k) {
        MacroEvent& e = r.events[k];
        e.virtualKey = b[44 + 4 * k];
        e.action = b[45 + 4 * k];
        e.delayMs = static_cast<uint16_t>(b[46 + 4 * k] | (b[47 + 4 * k] << 8));
    }
    return r;
}

}  // namespace kdx
