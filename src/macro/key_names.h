// The words and lines the macro event list shows: key names, the key line of
// an event, the delay line between two events, and which event a line means.
#pragma once

#include <cstdint>
#include <string>

namespace kdx {

inline const std::wstring TEXT_KEY_NOT_AVAILABLE = L"Not Available";
inline const std::wstring DOWN_MARKER = L"[\u2193]";  // [↓]
inline const std::wstring UP_MARKER = L"[\u2191]";    // [↑]

// Name of a virtual-key code (or of the mouse pseudo keys 0xF0..0xF2).
std::wstring KeyNameOf(uint8_t virtualKey);
// Marker of the action followed by the key name; actions other than down and
// up show the bare name.
std::wstring FormatEventLine(uint8_t virtualKey, uint8_t action);
// Four spaces, the pause in decimal, "ms".
std::wstring DelayLineText(uint16_t delayMs);

// Line 2k is the key line of event k; line 2k + 1 shows the pause after
// event k. Division truncates toward zero, so line -1 (no selection) gives 0.
constexpr int EventIndexOfLine(int line) { return line / 2; }
constexpr bool IsDelayLine(int line) { return line % 2 != 0; }
constexpr int KeyLineOfEvent(int eventIndex) { return 2 * eventIndex; }

}  // namespace kdx
