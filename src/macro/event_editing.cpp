#include "macro/event_editing.h"

#include <mutex>

#include "base/program.h"
#include "config/decimal.h"
#include "macro/key_names.h"

namespace kdx {
namespace {

bool IsMacroIndex(int index) { return index >= 0 && index < MAX_MACROS; }

// While valid is false the command belongs to neither side of the menu and the other fields mean
// nothing.
struct AddCommand {
    bool valid = false;
    bool backward = false;
    uint8_t virtualKey = 0;
    uint8_t action = 0;
};

// Each side of the menu offers left, right and middle button, down then up,
// in command order.
AddCommand DecodeAddCommand(int command) {
    AddCommand add;
    int offset;
    if (command >= CMD_ADD_FORWARD_FIRST && command < CMD_ADD_FORWARD_FIRST + ADD_COMMANDS_PER_SIDE) {
        offset = command - CMD_ADD_FORWARD_FIRST;
    } else if (command >= CMD_ADD_BACKWARD_FIRST && command < CMD_ADD_BACKWARD_FIRST + ADD_COMMANDS_PER_SIDE) {
        offset = command - CMD_ADD_BACKWARD_FIRST;
        add.backward = true;
    } else {
        return add;
    }
    add.valid = true;
    // Pairs of offsets share a button: 32805 gives offset 3, so button 3 / 2 = 1 (the second) and,
    // being odd, its release. 32812 gives the same with backward set, and 32808, between the two
    // ranges, is no add command.
    add.virtualKey = static_cast<uint8_t>(VK_MOUSE_LEFT + offset / 2);
    add.action = offset % 2 == 0 ? ACTION_DOWN : ACTION_UP;
    return add;
}

// What the commands act on: the selected macro (capped at the table's last
// index) and the event of the selected line (no line counts as event 0).
void FixEditTarget(EditingState& editing, MacroEditorView& view) {
    const int selected = view.SelectedLine();
    const int macroLine = view.SelectedMacroLine();
    // -1 is kept as the mark for no macro; RunEventMenuCommand, EditSelectedDelay and
    // CommitDelayEdit test for it before they go on.
    editing.editMacroIndex = macroLine < 0 ? -1 : (macroLine > MAX_MACROS - 1 ? MAX_MACROS - 1 : macroLine);
    editing.editEventIndex = EventIndexOfLine(selected);
}

// The shared gate of the three keyboard commands; OpenEventMenu makes the same test itself.
bool ListKeysTaken(Program& program) {
    return !program.editing.isRecording.load() && program.page.page.load() == PAGE_ADVANCED;
}

// The selected line, -1 when the list has none (or no lines at all).
int SelectedLineOf(MacroEditorView& view) {
    const int line = view.SelectedLine();
    return line >= 0 && line < view.LineCount() ? line : -1;
}

}  // namespace

void InsertMacroEvent(Program& program, int macroIndex, int position, uint8_t virtualKey, uint8_t action) {
    if (!IsMacroIndex(macroIndex)) return;
    bool full = false;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        MacroRecord& record = program.macros.macros[macroIndex];
        const int n = record.eventCount;
        // A macro of 253 events still takes one more, one of 254 is refused. The flag carries the
        // result out of the block so that the message box does not wait for the user with the lock
        // held here.
        if (n + 1 > INSERT_EVENT_LIMIT) {
            full = true;
        } else if (position >= 0 && position <= n) {
            record.eventCount = static_cast<uint8_t>(n + 1);
            // Runs from the end down, so that each event is copied on before its place is
            // overwritten.
            for (int k = n; k > position; --k) record.events[k] = record.events[k - 1];
            record.events[position] = MacroEvent{virtualKey, action, INSERTED_EVENT_DELAY_MS};
            program.editing.currentEventLine += 2;
        }
    }
    if (full && program.ports.ui) program.ports.ui->MessageBox(program.language.Text(TextId::Overflow));
}

void DeleteMacroEvent(Program& program, int macroIndex, int eventIndex) {
    if (!IsMacroIndex(macroIndex)) return;
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    MacroRecord& record = program.macros.macros[macroIndex];
    const int n = record.eventCount;
    const int remaining = n > 0 ? n - 1 : 0;
    record.eventCount = static_cast<uint8_t>(remaining);
    // For the last event the lower count alone removes it; there is nothing behind it to move up.
    if (eventIndex < 0 || eventIndex >= remaining) return;
    for (int k = eventIndex; k + 1 < n; ++k) record.events[k] = record.events[k + 1];
}

void OpenEventMenu(Program& program, MacroEditorView& view) {
    EditingState& editing = program.editing;
    if (editing.isRecording.load() || program.page.page.load() != PAGE_ADVANCED) return;
    const Rect r = view.ListScreenRect();
    const int top = view.TopIndex();
    int32_t x = 0, y = 0;
    view.CursorPos(x, y);
    const int h = view.ItemHeight();
    const int line = h != 0 ? (h * top + y - r.top) / h : 0;

    editing.currentEventLine = line;
    view.SelectLine(line);
    editing.menuLineCount = view.LineCount();
    if (r.Contains(x, y) && (line < editing.menuLineCount || editing.menuLineCount == 0))
        view.TrackContextMenu(x, y);

    // Reached whether or not a menu was opened, and only after TrackContextMenu has returned; the
    // target comes from the selection the view reports then.
    FixEditTarget(editing, view);
}

void OpenEventMenuAtSelection(Program& program, MacroEditorView& view) {
    if (!ListKeysTaken(program)) return;
    EditingState& editing = program.editing;
    const int lines = view.LineCount();
    // A list with lines always has one selected; should it have none, the
    // menu is for the first.
    int line = SelectedLineOf(view);
    if (line < 0) line = 0;
    editing.currentEventLine = line;
    if (lines > 0) view.SelectLine(line);
    editing.menuLineCount = lines;
    // Under the line, where the keyboard's menus of lists open.
    const Rect at = lines > 0 ? view.LineScreenRect(line) : view.ListScreenRect();
    view.TrackContextMenu(at.left, lines > 0 ? at.bottom : at.top);
    FixEditTarget(editing, view);
}

void EditSelectedDelay(Program& program, MacroEditorView& view) {
    if (!ListKeysTaken(program)) return;
    EditingState& editing = program.editing;
    const int lines = view.LineCount();
    int line = SelectedLineOf(view);
    if (line < 0) return;
    if (!IsDelayLine(line)) line = line + 1 < lines ? line + 1 : line - 1;
    if (line < 0) return;  // a single event shows no pause
    editing.currentEventLine = line;
    view.SelectLine(line);
    editing.menuLineCount = lines;
    // Has to follow SelectLine, because the target is read back from the view's selection.
    // CommitDelayEdit later uses this target and currentEventLine to store the pause.
    FixEditTarget(editing, view);
    if (editing.editMacroIndex == -1) return;
    view.BeginLineEdit();
}

void DeleteSelectedEvent(Program& program, MacroEditorView& view) {
    if (!ListKeysTaken(program)) return;
    EditingState& editing = program.editing;
    const int line = SelectedLineOf(view);
    if (line < 0) return;
    editing.currentEventLine = line;
    editing.menuLineCount = view.LineCount();
    FixEditTarget(editing, view);
    // Goes through the menu command so that the missing-macro test, the new selection and the
    // rebuild are the same for both ways of deleting.
    RunEventMenuCommand(program, view, CMD_DELETE_EVENT);
}

bool IsEventMenuCommand(int command) {
    return command == CMD_MODIFY_DELAY || command == CMD_DELETE_EVENT || DecodeAddCommand(command).valid;
}

void RunEventMenuCommand(Program& program, MacroEditorView& view, int command) {
    EditingState& editing = program.editing;
    if (editing.isRecording.load() || editing.editMacroIndex == -1) return;
    const int macro = editing.editMacroIndex;

    if (const AddCommand add = DecodeAddCommand(command); add.valid) {
        if (view.LineCount() > 0) {
            InsertMacroEvent(program, macro, editing.editEventIndex + (add.backward ? 1 : 0), add.virtualKey,
                             add.action);
        } else {
            InsertMacroEvent(program, macro, 0, add.virtualKey, add.action);
            editing.currentEventLine = 0;
        }
        ShowMacroEvents(program, view, macro);
    } else if (command == CMD_MODIFY_DELAY) {
        // Only opens the editor; the table changes when CommitDelayEdit runs after it has closed.
        if (editing.menuLineCount != 0 && IsDelayLine(editing.currentEventLine)) view.BeginLineEdit();
    } else if (command == CMD_DELETE_EVENT) {
        DeleteMacroEvent(program, macro, editing.editEventIndex);
        editing.currentEventLine = editing.currentEventLine < 3 ? 0 : editing.currentEventLine - 2;
        ShowMacroEvents(program, view, macro);
    }
}

int32_t ParseDelayText(const std::wstring& text) {
    // Cuts the unit that DelayLineText adds, so "    30ms" is read as "    30"; without a unit the
    // whole text is read.
    const size_t unit = text.find(L"ms");
    return ReadDecimalPrefix(unit == std::wstring::npos ? std::wstring_view(text)
                                                        : std::wstring_view(text).substr(0, unit));
}

uint16_t DelayFromTyped(int32_t value) {
    // Within 0 to 65535 the two bytes rebuild the number: 300 gives low 44, high 1 and so 300
    // again. Outside it the value wraps or changes: 70000 becomes 4464 and -1 becomes 255.
    const uint8_t low = static_cast<uint8_t>(value % 256);
    const uint8_t high = static_cast<uint8_t>(value / 256);
    return static_cast<uint16_t>(high << 8 | low);
}

void CommitDelayEdit(Program& program, MacroEditorView& view) {
    EditingState& editing = program.editing;
    const int macro = editing.editMacroIndex;
    if (macro == -1) return;
    const int line = editing.currentEventLine;
    // Only a delay line holds a pause. The editor also opens on a key line
    // (Ctrl+A in the list) and may end with nothing to read; storing the 0
    // such a text gives would wipe a pause the user never touched.
    if (IsDelayLine(line) && line >= 0 && line < view.LineCount()) {
        const uint16_t delay = DelayFromTyped(ParseDelayText(view.LineText(line)));
        const int event = editing.editEventIndex;
        if (IsMacroIndex(macro) && event >= 0 && event < MAX_MACRO_EVENTS) {
            std::lock_guard<std::recursive_mutex> guard(program.lock);
            program.macros.macros[macro].events[event].delayMs = delay;
        }
    }
    // Also runs when nothing was stored, so the line shows the pause from the table again in place
    // of the typed text.
    ShowMacroEvents(program, view, macro);
}

}  // namespace kdx
