// The recorder and the event-list editing carried out on the main window's
// advanced-page controls, found by their control identifiers (they exist only
// while that page is shown; without them the list operations do nothing).
#pragma once

#include <windows.h>

#include <optional>

#include "macro/recorder.h"
#include "ui/keyboard.h"

namespace kdx {
struct Program;
}

namespace kdx::win {

// PreTranslateMessage, first step while recording: records a key message
// posted by the keyboard hook (lParam 0); the keyboard's own key messages are
// the witness's while raw input watches. EndWithDefault: the pre-filter ends
// at once with the dialog's ordinary processing; Swallow: it ends, handled.
KeyMessageResult RecordKeyPreFilter(Program& program, HWND mainWindow, const MSG& msg);

// WM_INPUT while recording: a key raw input reported, for the witness.
void OnRawKeyboardInput(Program& program, LPARAM input);
// The witness's timer: when it is due (GetTickCount), and what it does then.
std::optional<uint32_t> WitnessDueAt();
void OnWitnessDue(Program& program, HWND mainWindow);
// For the end-to-end tests: the hook removed as Windows does it.
void RemoveKeyboardHookForTests();

// PreTranslateMessage, while not recording: a right-button release on the
// main window or any of its children opens the event list's context menu
// (submenu 0 of `contextMenu`) on the advanced page. The message goes on
// through the pre-filter afterwards.
void EventMenuPreFilter(Program& program, HWND mainWindow, const MSG& msg, HMENU contextMenu);

// A key of the event list (it has the focus): the context menu (submenu 0 of
// `contextMenu`) under the selected line, the delay editor or a delete.
void RunEventListKey(Program& program, HWND mainWindow, ListCommand command, HMENU contextMenu);

// Record/Stop of the advanced page.
void ToggleMacroRecording(Program& program, HWND mainWindow);

// WM_COMMAND 32780, 32781, 32802..32807 and 32809..32814. False for any
// other command (left to the caller).
bool OnEventMenuCommand(Program& program, HWND mainWindow, UINT command);

// EditFinishedNotify (0x040A) from the event list: stores the edited pause.
LRESULT OnEventEditFinished(Program& program, HWND mainWindow);

}  // namespace kdx::win
