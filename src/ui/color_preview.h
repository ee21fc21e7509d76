// The lighting page's preview animation: which colour the preview area shows,
// following the lighting mode last sent to the mouse and the active DPI level.
#pragma once

#include <cstdint>

namespace kdx {

struct Program;

constexpr uint32_t PREVIEW_HOLD_MS = 2000;      // a new level's colour is held this long first
constexpr uint32_t PREVIEW_FAST_PHASE_MS = 800;  // lighting mode 1
constexpr uint32_t PREVIEW_PHASE_MS = 1200;      // every other mode
constexpr uint8_t LED_STEADY = 2;
constexpr uint8_t LED_OFF = 3;
constexpr uint8_t LED_FAST = 1;

struct PreviewState {
    int32_t colour = 0;  // 0 blue, 1 pink, 2 red, 3 purple
    bool dark = false;
    int32_t last = 0;  // the level whose colour was last shown on a change
};

// One pass of the animation for lighting mode `mode` and active level `level`.
struct PreviewPass {
    PreviewState next;
    // The level changed: show `next` and hold it for PREVIEW_HOLD_MS before the phase.
    bool hold = false;
    uint32_t phaseMs = PREVIEW_PHASE_MS;
};
PreviewPass PreviewStep(uint8_t mode, int32_t level, const PreviewState& current);

// The preview thread's body: sets the preview fields of program.page, asks for
// repaints through UiPort and sleeps through ClockPort until the lighting
// page is left; clears previewRunning when it ends.
void ColorPreviewThread(Program& program);
// Starts the preview thread for a caller that has just set previewRunning
// from 0; clears the flag again when the thread cannot start (false).
bool StartColorPreviewThread(Program& program);

}  // namespace kdx
