/*
 * Turns a macro record into the lines of the event list. ShowMacroEvents empties the list and the
 * counters and then calls AppendEventLines for the events in order; n events give 2n - 1 lines, as
 * the first has no pause before it. Both copy what they need under program.lock and use the view
 * afterwards.
 */
#include "macro/event_lines.h"

#include <mutex>

#include "base/program.h"
#include "macro/key_names.h"

namespace kdx {
namespace {

bool IsMacroIndex(int macroIndex) { return macroIndex >= 0 && macroIndex < MAX_MACROS; }

}  // namespace

void AppendEventLines(Program& program, EventListView& view, int macroIndex, int eventIndex) {
    if (!IsMacroIndex(macroIndex) || eventIndex < 0 || eventIndex >= MAX_MACRO_EVENTS) return;
    MacroEvent event;
    uint16_t previousDelay = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        const MacroRecord& record = program.macros.macros[macroIndex];
        event = record.events[eventIndex];
        // The pause belongs to the event before it, so the last event's own pause is not shown
        // until another event follows.
        if (eventIndex > 0) previousDelay = record.events[eventIndex - 1].delayMs;
    }
    // The list is only touched outside the lock: on Windows every line is a
    // message to a window.
    const std::wstring keyLine = FormatEventLine(event.virtualKey, event.action);
    if (eventIndex > 0) view.AppendLine(DelayLineText(previousDelay));
    // These only add up, so a rebuild has to zero them first or its events would be counted twice.
    if (event.action == ACTION_DOWN) ++program.editing.downEventCount;
    if (event.action == ACTION_UP) ++program.editing.upEventCount;
    view.AppendLine(keyLine);
    if (program.ports.ui) program.ports.ui->RequestRepaint();
    // During a rebuild currentEventLine may lie beyond the lines added so far; the selection is
    // repeated after each event, so the last call makes it with the list complete.
    if (program.editing.isRecording.load())
        view.SelectLine(view.LineCount() - 1);
    else
        view.SelectLine(program.editing.currentEventLine);
}

void ShowMacroEvents(Program& program, EventListView& view, int macroIndex) {
    program.editing.downEventCount = 0;
    program.editing.upEventCount = 0;
    view.Clear();
    // An index outside the table still leaves an empty list and zeroed counters.
    if (!IsMacroIndex(macroIndex)) return;
    int eventCount;
    uint8_t repeatMode;
    uint16_t repeatCount, variation;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        const MacroRecord& record = program.macros.macros[macroIndex];
        eventCount = record.eventCount;
        repeatMode = record.repeatMode;
        repeatCount = record.repeatCount;
        variation = record.variationMs;
    }
    // Set before the return for an empty macro, which has a variation to show too.
    view.SetVariationText(std::to_wstring(variation));
    if (eventCount == 0) return;
    for (int i = 0; i < eventCount; ++i) AppendEventLines(program, view, macroIndex, i);
    // Only mode 1 is shown as repeating, as the page's repeat switch sets it.
    if (repeatMode == 1) {
        view.SetRepeatCountText(std::to_wstring(repeatCount));
        view.EnableRepeatCount(true);
    } else {
        view.SetRepeatCountText(L"1");
        view.EnableRepeatCount(false);
    }
}

}  // namespace kdx
