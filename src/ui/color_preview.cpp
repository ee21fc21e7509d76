#include "ui/color_preview.h"

#include <mutex>

#include "base/program.h"

namespace kdx {

namespace {

constexpr int32_t PREVIEW_COLOUR_COUNT = 4;

int32_t NextColour(int32_t colour) {
    // A colour outside 0..3 (from a level only a hand-edited store can hold)
    // restarts the cycle at blue.
    return colour >= 0 && colour < PREVIEW_COLOUR_COUNT - 1 ? colour + 1 : 0;
}

struct LightingInputs {
    uint8_t mode;
    int32_t level;
};

LightingInputs ReadInputs(Program& program) {
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    return {program.config.appliedLed, program.config.settings.dpiLevel};
}

int32_t ReadLevel(Program& program) { return ReadInputs(program).level; }

}  // namespace

PreviewPass PreviewStep(uint8_t mode, int32_t level, const PreviewState& current) {
    PreviewPass pass;
    pass.next = current;
    pass.phaseMs = mode == LED_FAST ? PREVIEW_FAST_PHASE_MS : PREVIEW_PHASE_MS;
    PreviewState& next = pass.next;
    if (mode == LED_OFF) {
        next.dark = true;
        next.colour = level;
    } else if (mode == LED_STEADY) {
        next.dark = false;
        next.colour = level;
    } else if (level != current.last) {
        next.colour = level;
        next.dark = false;
        next.last = level;
        pass.hold = true;
    } else if (current.dark) {
        next.dark = false;
    } else {
        next.dark = true;
        next.colour = NextColour(current.colour);
    }
    return pass;
}

namespace {

bool LightingPageShown(const PageState& page) {
    return page.page.load() == PAGE_LIGHTING && page.windowHidden.load() == 0;
}

// Animates until the lighting page is no longer shown (another page, or the
// window hidden).
void AnimatePreview(Program& program) {
    PageState& page = program.page;
    int32_t level = ReadLevel(program);
    PreviewState state;
    state.colour = level;
    state.last = level;
    state.dark = page.previewDark.load() != 0;
    page.previewColour.store(state.colour);
    if (!LightingPageShown(page)) return;
    for (;;) {
        const uint8_t mode = ReadInputs(program).mode;
        const PreviewPass pass = PreviewStep(mode, level, state);
        state = pass.next;
        page.previewColour.store(state.colour);
        page.previewDark.store(state.dark ? 1 : 0);
        if (pass.hold) {
            program.ports.ui->RequestRepaint();
            program.ports.clock->Sleep(PREVIEW_HOLD_MS);
        }
        program.ports.ui->RequestRepaint();
        program.ports.clock->Sleep(pass.phaseMs);
        if (!LightingPageShown(page)) return;
        level = ReadLevel(program);
    }
}

}  // namespace

void ColorPreviewThread(Program& program) {
    PageState& page = program.page;
    for (;;) {
        AnimatePreview(program);
        page.previewRunning.store(0);
        // The page shown again while this thread was on its way out: that
        // entry found the flag still set and started no thread.
        if (!LightingPageShown(page) || page.previewRunning.exchange(1) != 0) return;
    }
}

bool StartColorPreviewThread(Program& program) {
    const bool started = program.ports.threads &&
                         program.ports.threads->Start([&program] { ColorPreviewThread(program); }, ThreadPriority::Normal);
    // A thread that never ran would otherwise keep every later entry from starting one.
    if (!started) program.page.previewRunning.store(0);
    return started;
}

}  // namespace kdx
