/*
 * Builds the display's texts through the language's patterns and computes its opacity from the
 * elapsed time alone, keeping no state between calls.
 */
#include "ui/osd.h"

#include "config/config_model.h"

namespace kdx {

std::wstring OsdDpiText(int dpiCode, const Language& language) {
    const std::string_view label = DpiCodeLabel(dpiCode);
    return language.Format(TextId::OsdDpi, {std::wstring(label.begin(), label.end())});
}

std::wstring OsdProfileText(int profile, std::wstring_view program, const Language& language) {
    std::wstring text = language.Format(TextId::ProfileNumber, {std::to_wstring(profile)});
    if (!program.empty()) text += L" \u00b7 " + std::wstring(program);
    return text;
}

uint8_t OsdAlphaAt(uint64_t elapsedMs) {
    if (elapsedMs < OSD_HOLD_MS) return OSD_ALPHA;
    if (OsdOver(elapsedMs)) return 0;
    // The test above keeps this unsigned subtraction from wrapping. At 1350 ms, 150 ms are left,
    // giving 230 * 150 / 300 = 115.
    const uint64_t left = OSD_HOLD_MS + OSD_FADE_MS - elapsedMs;
    return static_cast<uint8_t>(OSD_ALPHA * left / OSD_FADE_MS);
}

bool OsdSuppressedByNotificationState(int state) {
    constexpr int BUSY = 2, D3D_FULL_SCREEN = 3, PRESENTATION_MODE = 4;
    return state == BUSY || state == D3D_FULL_SCREEN || state == PRESENTATION_MODE;
}

}  // namespace kdx
