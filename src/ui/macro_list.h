// The advanced page's macro controls kept in step with the macro table: the
// macro list, the name box, the repeat-count box and the event list. The
// controls sit behind MacroPageView (windows on Windows, vectors in tests).
#pragma once

#include <cstdint>
#include <string>

#include "macro/event_lines.h"

namespace kdx {

struct Program;
struct MacroTable;

// The event list and the repeat-count box come from EventListView.
class MacroPageView : public EventListView {
public:
    // The macro list (one line per macro name).
    virtual int MacroLineCount() = 0;
    virtual void AppendMacroLine(const std::wstring& text) = 0;
    virtual void DeleteMacroLine(int line) = 0;
    virtual std::wstring MacroLineText(int line) = 0;
    // -1 when no line is selected.
    virtual int SelectedMacroLine() = 0;
    virtual void SelectMacroLine(int line) = 0;
    virtual void FocusMacroList() = 0;
    // The macro-name box.
    virtual std::wstring NameText() = 0;
    virtual void SetNameText(const std::wstring& text) = 0;
    // The repeat-count box (written through EventListView).
    virtual std::wstring RepeatCountText() = 0;
};

constexpr int32_t REPEAT_COUNT_MIN = 1;
constexpr int32_t REPEAT_COUNT_MAX = 65535;

// Rebuilds the macro list from the table and selects currentMacro (kept
// within the list).
void RefillMacroList(Program& program, MacroPageView& view);
// The selected line becomes currentMacro; the name box and the event list follow.
void SelectMacro(Program& program, MacroPageView& view);
// First macro whose name equals the text exactly, else macroCount.
int FindMacroByName(const MacroTable& table, const std::wstring& text);

// Adds a macro under the name typed in the name box, or selects the macro
// that already has that name. Empty names and a full table do nothing; a
// name with a control character anywhere is refused with a message.
void AddMacro(Program& program, MacroPageView& view);
// Deletes the selected macro (not while recording).
void DeleteMacro(Program& program, MacroPageView& view);

// The repeat-count box's text read as the C library reads a wide decimal
// (blanks, sign, digits; none gives 0), clamped to 1..65535.
int32_t ParseRepeatCount(const std::wstring& text);
// Stores the box's count in the current macro (writing a clamped value back
// into the box), and the variation box's variation (kept to 0..65535 ms) when
// the page has one, and saves the macro file. False when the save was refused.
bool ApplyRepeatCount(Program& program, MacroPageView& view);
// Repeat once / repeat repeatCount times, with the box following. From
// repeat-until-stopped it goes to repeatCount times. Not saved.
void SwitchRepeatMode(Program& program, MacroPageView& view);
// Repeat until stopped / once; the count box shows "1", disabled. Not saved.
void SwitchUntilStopped(Program& program, MacroPageView& view);
// A choice of the recorder's delays (RECORD_DELAYS_*), with the pause typed
// in its box, kept for the next recordings. False when the save was refused.
bool ChooseRecordDelays(Program& program, MacroPageView& view, uint8_t mode);

}  // namespace kdx
