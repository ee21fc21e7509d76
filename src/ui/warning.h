// The confirmation asked before a function menu opens while no other button
// holds code 1: which button the pointer is on, what a release ends the
// dialog with, and what the dialog paints.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/frame.h"
#include "ui/interaction.h"
#include "ui/page_state.h"
#include "ui/skin/skin_tables.h"

namespace kdx {

// Hover values and end codes of the dialog.
constexpr int32_t WARNING_OK = 1;
constexpr int32_t WARNING_CANCEL = 2;
// warningButtons entries.
constexpr int WARNING_OK_AREA = 0;
constexpr int WARNING_CANCEL_AREA = 1;
constexpr int WARNING_MESSAGE_AREA = 2;

inline const wchar_t* const WARNING_MASK_IMAGE = L"warning_mask.bmp";
inline const wchar_t* const WARNING_NORMAL_IMAGE = L"warning_normal.jpg";
inline const wchar_t* const WARNING_OVER_IMAGE = L"warning_over.jpg";

// Reset each time a dialog opens, so no button shows its hover look before
// the pointer moves over it.
struct WarningState {
    int32_t warningWidth = 0, warningHeight = 0;
    int32_t warningHover = HOVER_NONE;
    int32_t lastWarningHover = HOVER_NONE;
    // The button the keyboard selected (shown as its hover look); Enter and
    // Space press only this one, so Enter alone still does nothing.
    int32_t keyboardChoice = HOVER_NONE;
};

// WARNING_OK on the OK area (it wins where the two overlap), WARNING_CANCEL
// on the Cancel area, else HOVER_NONE.
int32_t WarningHoverAt(const SkinTables& skin, Point point);

// Updates the hover; true when it changed since the last repaint request,
// which the caller then makes.
bool WarningPointerMoved(WarningState& state, const SkinTables& skin, Point point);

// The code a release ends the dialog with, or 0 when it keeps it open. Only
// the hover at release counts, wherever the press was.
int32_t WarningReleaseResult(int32_t warningHover);

// Canvas "warning_normal.jpg" (width x height); the hovered button's area
// from the over image (FrameImage::Over); the three captions centred in
// their areas, all red.
struct WarningPaintPlan {
    int32_t width = 0, height = 0;
    std::vector<AreaCopy> copies;
    std::vector<FrameText> texts;
};
WarningPaintPlan ComposeWarning(const SkinTables& skin, const WarningState& state);

}  // namespace kdx
