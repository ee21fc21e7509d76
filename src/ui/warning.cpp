/*
 * Tracks which button of the warning dialog the pointer is on, and turns that into an end code and
 * a paint plan. WarningPointerMoved stores the hover in the state, and ComposeWarning later reads
 * it there.
 */
#include "ui/warning.h"

namespace kdx {

int32_t WarningHoverAt(const SkinTables& skin, Point point) {
    switch (HitTest(skin.warningButtons, WARNING_CANCEL_AREA, point)) {
        case WARNING_OK_AREA: return WARNING_OK;
        case WARNING_CANCEL_AREA: return WARNING_CANCEL;
        default: return HOVER_NONE;
    }
}

bool WarningPointerMoved(WarningState& state, const SkinTables& skin, Point point) {
    state.warningHover = WarningHoverAt(skin, point);
    if (state.warningHover == state.lastWarningHover) return false;
    // Remembered only on a change, so further moves within the same area ask for no repaint.
    state.lastWarningHover = state.warningHover;
    return true;
}

int32_t WarningReleaseResult(int32_t warningHover) {
    // Off both buttons the result is 0, which keeps the dialog open.
    return warningHover == WARNING_OK || warningHover == WARNING_CANCEL ? warningHover : 0;
}

WarningPaintPlan ComposeWarning(const SkinTables& skin, const WarningState& state) {
    WarningPaintPlan plan;
    plan.width = state.warningWidth;
    plan.height = state.warningHeight;
    int area = -1;
    if (state.warningHover == WARNING_OK) area = WARNING_OK_AREA;
    if (state.warningHover == WARNING_CANCEL) area = WARNING_CANCEL_AREA;
    if (area >= 0) {
        const SkinButton& b = skin.warningButtons[static_cast<size_t>(area)];
        plan.copies.push_back({FrameImage::Over, b.x, b.y, b.width, b.height, b.x, b.y});
    }
    for (const SkinButton& b : skin.warningButtons) {
        FrameText text;
        text.text = b.caption;
        text.area = b;
        // The caption is already in text.text, so the area carries only the geometry.
        text.area.caption.clear();
        text.colour = TEXT_RED;
        plan.texts.push_back(std::move(text));
    }
    return plan;
}

}  // namespace kdx
