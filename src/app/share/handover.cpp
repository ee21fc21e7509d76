/*
 * The sender turns a path into zero-terminated UTF-16 units with HandoverUnits, and the receiver
 * turns the bytes back with PathFromHandover, which gives nothing for text it refuses. Both work
 * with a wchar_t of 16 or 32 bits.
 */
#include "app/share/handover.h"

#include <cstring>

namespace kdx {

std::vector<uint16_t> HandoverUnits(const std::wstring& path) {
    std::vector<uint16_t> units;
    for (wchar_t c : path) {
        const uint32_t code = static_cast<uint32_t>(c);
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600 here: its upper bits 0x3D give 0xD83D, its lower ten 0x200
            // give 0xDE00.
            units.push_back(static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(code));
        }
    }
    units.push_back(0);
    return units;
}

std::optional<std::wstring> PathFromHandover(const void* data, size_t bytes) {
    if (data == nullptr || bytes % 2 != 0) return std::nullopt;
    size_t count = bytes / 2;
    std::vector<uint16_t> units(count);
    if (count > 0) std::memcpy(units.data(), data, bytes);
    // Only one zero is dropped: a second one stays in the text and is refused as a control
    // character below.
    if (count > 0 && units[count - 1] == 0) --count;
    if (count == 0 || count > HANDOVER_MAX_UNITS) return std::nullopt;
    std::wstring path;
    for (size_t i = 0; i < count; ++i) {
        uint32_t unit = units[i];
        if (unit < 0x20 || unit == 0x7F) return std::nullopt;
        if (unit >= 0xDC00 && unit < 0xE000) return std::nullopt;
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (i + 1 == count || units[i + 1] < 0xDC00 || units[i + 1] >= 0xE000) return std::nullopt;
            if (sizeof(wchar_t) == 2) {
                path.push_back(static_cast<wchar_t>(unit));
                unit = units[++i];
            } else {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00u);
            }
        }
        path.push_back(static_cast<wchar_t>(unit));
    }
    return path;
}

}  // namespace kdx
