/*
 * Keeps the macro page's controls and the macro table in step, relying on a line of the macro list
 * having the same number as its macro in the table. The functions copy what they need under
 * program.lock, release it, and then talk to the view, so a change often takes several short locks
 * with view calls between them. currentMacro carries the selection from one function to the next:
 * the repeat functions act on it and not on the selected line. ApplyRepeatCount is the one that
 * calls SaveMacros; adding, deleting and switching modes change the table in memory.
 */
#include "ui/macro_list.h"

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <vector>

#include "base/program.h"
#include "macro/macro_store.h"
#include "macro/recording_delays.h"

namespace kdx {
namespace {

// macroCount as an index bound: a table read from a hand-edited file may say
// anything, and no loop may run past the table.
int CountOf(const MacroTable& table) { return std::clamp<int>(table.macroCount, 0, MAX_MACROS); }

// Tests against the table's capacity, not macroCount: it keeps an access inside the array and
// turns away the -1 of an empty selection, but the slot may be an unused one.
bool IsMacroIndex(int index) { return index >= 0 && index < MAX_MACROS; }

}  // namespace

int FindMacroByName(const MacroTable& table, const std::wstring& text) {
    const int count = CountOf(table);
    for (int i = 0; i < count; ++i)
        if (table.macros[i].Name() == text) return i;
    // Not found is the clamped count, which is also the first free slot; AddMacro stores there.
    // With a full table that is one past the end, so capacity has to be checked before writing.
    return count;
}

void RefillMacroList(Program& program, MacroPageView& view) {
    std::vector<std::wstring> names;
    int current = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        const int count = CountOf(program.macros);
        for (int i = 0; i < count; ++i) names.push_back(program.macros.macros[i].Name());
        current = program.macros.currentMacro;
    }
    // Window messages only outside the lock.
    view.SetFixedDelayText(std::to_wstring(program.editing.recordFixedDelayMs.load()));
    // From the last line up, so that a deletion does not renumber the lines still to go.
    for (int line = view.MacroLineCount(); line > 0; --line) view.DeleteMacroLine(line - 1);
    for (const std::wstring& name : names) view.AppendMacroLine(name);
    if (names.empty()) return;
    // With three lines, a currentMacro of 7 becomes 2 and -1 becomes 0. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp does not allow.
    const int line = std::clamp(current, 0, std::max(view.MacroLineCount() - 1, 0));
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        program.macros.currentMacro = line;
    }
    view.SelectMacroLine(line);
    // Reads the selection back from the view, so the line must have been selected first.
    SelectMacro(program, view);
}

void SelectMacro(Program& program, MacroPageView& view) {
    const int line = view.SelectedMacroLine();
    if (!IsMacroIndex(line)) return;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        program.macros.currentMacro = line;
    }
    view.SetNameText(view.MacroLineText(line));
    ShowMacroEvents(program, view, line);
}

void AddMacro(Program& program, MacroPageView& view) {
    const std::wstring typed = view.NameText();
    // Anywhere in it, also past what the record keeps: the user is told
    // and nothing is added.
    if (HoldsControlCharacter(typed)) {
        if (program.ports.ui) program.ports.ui->MessageBox(program.language.Text(TextId::MacroNameControlCharacter));
        return;
    }
    // The record holds 19 units and a terminator; looking up the cut name
    // keeps a long name from being added again on every press.
    MacroRecord fresh;
    fresh.SetName(typed);
    const std::wstring name = fresh.Name();
    view.FocusMacroList();
    int line;
    bool added = false;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        MacroTable& table = program.macros;
        // Checked under the same lock as the insertion, so the free slot cannot be taken in
        // between.
        if (table.macroCount >= MAX_MACROS || name.empty()) return;
        line = FindMacroByName(table, name);
        table.currentMacro = line;
        // No macro has this name. Otherwise `line` is the existing one, and it is only made
        // current and selected.
        if (line == CountOf(table)) {
            fresh.repeatMode = 0;
            fresh.repeatCount = 1;
            fresh.eventCount = 0;
            table.macros[line] = fresh;
            // Set from the line instead of incremented, which also repairs a negative count: -5 is
            // treated as 0, the macro goes to slot 0 and the count becomes 1.
            table.macroCount = static_cast<int16_t>(line + 1);
            added = true;
        }
    }
    if (added) {
        view.Clear();
        view.AppendMacroLine(name);
    }
    view.SelectMacroLine(line);
}

void DeleteMacro(Program& program, MacroPageView& view) {
    if (view.MacroLineCount() < 1 || program.editing.isRecording.load()) return;
    const int selected = view.SelectedMacroLine();
    // The list keeps a selection while it has lines; without one there is
    // no macro to delete.
    if (!IsMacroIndex(selected)) return;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        MacroTable& table = program.macros;
        const int count = CountOf(table);
        // Closes the gap as the list does when it loses the line: deleting 1 of four macros moves
        // 2 to 1 and 3 to 2, then slot 3 is emptied.
        for (int i = selected; i + 1 < count; ++i) table.macros[i] = table.macros[i + 1];
        // The vacated slot is emptied: otherwise deleting the only macro
        // would show its events again below, under an empty name.
        if (selected < count) table.macros[count - 1] = MacroRecord();
    }
    view.DeleteMacroLine(selected);
    const int next = selected > 0 ? selected - 1 : 0;
    view.SelectMacroLine(next);
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        program.macros.currentMacro = next;
    }
    if (view.MacroLineCount() > 0) {
        view.SetNameText(view.MacroLineText(next));
    } else {
        view.SetNameText(L"");
        view.SetRepeatCountText(L"1");
        view.EnableRepeatCount(false);
    }
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        if (program.macros.macroCount > 0) --program.macros.macroCount;
    }
    // Comes after the count was lowered. When the last macro is gone, `next` is 0 and names the
    // emptied slot.
    ShowMacroEvents(program, view, next);
}

int32_t ParseRepeatCount(const std::wstring& text) {
    // wcstol saturates instead of wrapping, so a long run of digits is "above
    // 65535" as the user meant it.
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    // Text without a number reads as 0 and becomes 1; "70000" becomes 65535.
    return static_cast<int32_t>(std::clamp<long>(value, REPEAT_COUNT_MIN, REPEAT_COUNT_MAX));
}

bool ApplyRepeatCount(Program& program, MacroPageView& view) {
    const std::wstring text = view.RepeatCountText();
    const long read = std::wcstol(text.c_str(), nullptr, 10);
    const int32_t count = ParseRepeatCount(text);
    // Compares numbers, not text, so "007" stays as typed and only a value that clamping changed
    // is written back.
    if (read != count) view.SetRepeatCountText(std::to_wstring(count));
    std::optional<uint16_t> variation;
    // Without a variation box `variation` stays empty, and the macro's stored variation is left as
    // it is.
    if (const std::optional<std::wstring> typed = view.VariationText()) {
        variation = ParseFixedDelay(*typed);
        if (std::wcstol(typed->c_str(), nullptr, 10) != *variation) view.SetVariationText(std::to_wstring(*variation));
    }
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        const int current = program.macros.currentMacro;
        if (IsMacroIndex(current)) {
            program.macros.macros[current].repeatCount = static_cast<uint16_t>(count);
            if (variation) program.macros.macros[current].variationMs = *variation;
        }
    }
    return SaveMacros(program, program.paths.macroPath);
}

void SwitchRepeatMode(Program& program, MacroPageView& view) {
    bool repeats;
    uint16_t count;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        const int current = program.macros.currentMacro;
        if (!IsMacroIndex(current)) return;
        MacroRecord& record = program.macros.macros[current];
        // Both once and until-stopped lead to a counted repeat; a counted repeat, or a value that
        // is none of the three, leads to once.
        record.repeatMode =
            record.repeatMode == REPEAT_ONCE || record.repeatMode == REPEAT_UNTIL_STOPPED ? REPEAT_TIMES : REPEAT_ONCE;
        repeats = record.repeatMode == REPEAT_TIMES;
        count = record.repeatCount;
    }
    // The "1" is only shown: the record keeps its repeatCount, which returns to the box on the
    // next switch to a counted repeat.
    view.SetRepeatCountText(repeats ? std::to_wstring(count) : L"1");
    view.EnableRepeatCount(repeats);
}

void SwitchUntilStopped(Program& program, MacroPageView& view) {
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        const int current = program.macros.currentMacro;
        if (!IsMacroIndex(current)) return;
        MacroRecord& record = program.macros.macros[current];
        record.repeatMode = record.repeatMode == REPEAT_UNTIL_STOPPED ? REPEAT_ONCE : REPEAT_UNTIL_STOPPED;
    }
    // Neither of the two modes uses the count, so the box looks the same in both directions.
    view.SetRepeatCountText(L"1");
    view.EnableRepeatCount(false);
}

bool ChooseRecordDelays(Program& program, MacroPageView& view, uint8_t mode) {
    const std::optional<std::wstring> typed = view.FixedDelayText();
    const bool saved = ChooseRecordingDelays(program, mode, typed);
    // The box shows the pause as it was taken.
    if (typed) view.SetFixedDelayText(std::to_wstring(program.editing.recordFixedDelayMs.load()));
    return saved;
}

}  // namespace kdx
