// Hand editing of a macro's events from the event list's context menu:
// inserting mouse-button presses and releases, deleting an event, and reading
// back a pause edited in place. Every edit changes the table first and then
// rebuilds the whole list from it.
#pragma once

#include <cstdint>
#include <string>

#include "base/geometry.h"
#include "macro/event_lines.h"

namespace kdx {

struct Program;

// The advanced page's macro list and event list as the recorder and the
// editing commands use them (windows on Windows, vectors in tests).
class MacroEditorView : public EventListView {
public:
    // Macro list.
    virtual int MacroLineCount() = 0;
    virtual int SelectedMacroLine() = 0;  // -1 when none
    virtual std::wstring MacroLineText(int line) = 0;

    // Event list.
    virtual int SelectedLine() = 0;  // -1 when none
    virtual std::wstring LineText(int line) = 0;
    virtual void FocusEventList() = 0;
    // Opens the list's in-place editor over its selected line.
    virtual void BeginLineEdit() = 0;

    // Where a right-click fell: the list's client rectangle on the screen, the
    // first visible line, the line height and the cursor on the screen.
    virtual Rect ListScreenRect() = 0;
    virtual int TopIndex() = 0;
    virtual int ItemHeight() = 0;
    virtual void CursorPos(int32_t& x, int32_t& y) = 0;
    // Shows the context menu at a screen point and returns when it has closed.
    virtual void TrackContextMenu(int32_t x, int32_t y) = 0;
    // Where a line of the event list is on the screen.
    virtual Rect LineScreenRect(int line) = 0;
};

// Commands of the context menu.
constexpr int CMD_MODIFY_DELAY = 32780;
constexpr int CMD_DELETE_EVENT = 32781;
constexpr int CMD_ADD_FORWARD_FIRST = 32802;   // .. 32807
constexpr int CMD_ADD_BACKWARD_FIRST = 32809;  // .. 32814
constexpr int ADD_COMMANDS_PER_SIDE = 6;

// The pause a newly inserted event is given.
constexpr uint16_t INSERTED_EVENT_DELAY_MS = 30;
// Insertion stops here although a record holds one more.
constexpr int INSERT_EVENT_LIMIT = 254;

// Inserts an event at `position` (0 .. eventCount), moving the later events
// one place on with their pauses, and moves currentEventLine two lines on. A
// full macro shows "Overflow!!!" and stays as it was.
void InsertMacroEvent(Program& program, int macroIndex, int position, uint8_t virtualKey, uint8_t action);
// Removes an event with the pause after it.
void DeleteMacroEvent(Program& program, int macroIndex, int eventIndex);

// The right-click on the event list (not while recording, advanced page only):
// selects the clicked line, opens the menu when the click is on a line or the
// list is empty, and fixes the macro and event the commands will act on.
void OpenEventMenu(Program& program, MacroEditorView& view);

// The same edits from the keyboard, on the event list's selected line as a
// right-click on it would fix them (not while recording, advanced page only).
// The context-menu key: the menu opens under the selected line (at the top
// of an empty list).
void OpenEventMenuAtSelection(Program& program, MacroEditorView& view);
// F2: the in-place editor on the selected event's pause. A delay line is
// edited as it is; on a key line the editor takes the delay line after it,
// or the one before it for the last event.
void EditSelectedDelay(Program& program, MacroEditorView& view);
// Delete: the menu's Delete on the selected line.
void DeleteSelectedEvent(Program& program, MacroEditorView& view);

bool IsEventMenuCommand(int command);
// One command of the context menu; ignored while recording or without a macro.
void RunEventMenuCommand(Program& program, MacroEditorView& view, int command);

// The number typed on a delay line: the text before the first "ms", read as
// blanks, an optional sign and digits (none gives 0).
int32_t ParseDelayText(const std::wstring& text);
// A typed number as the pause field takes it: low byte the signed remainder
// by 256, high byte the quotient truncated toward zero, both kept to 8 bits.
uint16_t DelayFromTyped(int32_t value);

// The event list's in-place editor has closed (kept or not): the pause on the
// edited delay line is stored and the list rebuilt. Repeating it changes nothing.
void CommitDelayEdit(Program& program, MacroEditorView& view);

}  // namespace kdx
