// The on-screen display of DPI and profile changes: its texts and how it
// fades, as pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/language.h"

namespace kdx {

constexpr uint32_t OSD_HOLD_MS = 1200;
constexpr uint32_t OSD_FADE_MS = 300;
constexpr uint8_t OSD_ALPHA = 230;

// "DPI 1600" for a DPI code.
std::wstring OsdDpiText(int dpiCode, const Language& language = BuiltInEnglish());
// "Profile 3 · game.exe"; just "Profile 3" without a program.
std::wstring OsdProfileText(int profile, std::wstring_view program, const Language& language = BuiltInEnglish());

// Opacity `elapsedMs` after the display appeared: full while held, then a
// linear fade; 0 once it is over.
uint8_t OsdAlphaAt(uint64_t elapsedMs);
inline bool OsdOver(uint64_t elapsedMs) { return elapsedMs >= OSD_HOLD_MS + OSD_FADE_MS; }

// SHQueryUserNotificationState's answer: whether the display stays away
// (a full-screen or exclusive application, a presentation).
bool OsdSuppressedByNotificationState(int state);

}  // namespace kdx
