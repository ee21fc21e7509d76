// Filling the macro event list from the macro table. The list itself (a list
// box on Windows, a plain vector in tests and kdxctl) sits behind EventListView.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kdx {

struct Program;

class EventListView {
public:
    virtual ~EventListView() = default;
    virtual void AppendLine(const std::wstring& text) = 0;
    virtual int LineCount() = 0;
    // Empties the list (the window deletes its last line until none is left).
    virtual void Clear() = 0;
    virtual void SelectLine(int line) = 0;
    // The repeat-count box beside the list.
    virtual void SetRepeatCountText(const std::wstring& text) = 0;
    virtual void EnableRepeatCount(bool enabled) = 0;
    // The boxes of the macro's variation and of the recorder's fixed pause;
    // nothing where a skin places none.
    virtual std::optional<std::wstring> VariationText() { return std::nullopt; }
    virtual void SetVariationText(const std::wstring&) {}
    virtual std::optional<std::wstring> FixedDelayText() { return std::nullopt; }
    virtual void SetFixedDelayText(const std::wstring&) {}
};

// The lines alone, for readers of macros without a window (the command-line
// tool, the fuzzing harness).
class EventLineCollector final : public EventListView {
public:
    void AppendLine(const std::wstring& text) override { lines.push_back(text); }
    int LineCount() override { return static_cast<int>(lines.size()); }
    void Clear() override { lines.clear(); }
    void SelectLine(int) override {}
    void SetRepeatCountText(const std::wstring&) override {}
    void EnableRepeatCount(bool) override {}
    std::vector<std::wstring> lines;
};

// Appends the lines of one event (the delay line after the previous event,
// then its key line), counts it as a down or up event, asks for a repaint so
// that the counters on the page follow, and selects the last line while
// recording or currentEventLine otherwise. Indices outside the table do nothing.
void AppendEventLines(Program& program, EventListView& view, int macroIndex, int eventIndex);

// Rebuilds the whole list for one macro from zeroed counters, then the
// repeat-count box (left as it is for a macro without events); the variation
// box shows the macro's variation.
void ShowMacroEvents(Program& program, EventListView& view, int macroIndex);

}  // namespace kdx
