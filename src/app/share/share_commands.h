// The window's commands for shared profiles and backups, on the program's
// ports: Export and Import Profile (which now also take a profile with its
// macros), "Back up settings..." and "Restore settings...", and a file the
// user opened from outside (a double-click, a second start, a drop).
#pragma once

#include <string>

namespace kdx {

struct Program;

// Export Profile: the dialog offers today's profile file (*.ini, exactly as
// before) and the shared profile (*.kdxprofile) of the settings being edited
// with the macros their buttons play. The kind goes by the name chosen.
void ExportProfileOrShare(Program& program);
// Import Profile: the file goes to OpenSettingsFile; a plain profile file
// loads as it always has, without a question.
void ImportProfileOrShare(Program& program);
// "Back up settings...": the saved settings into a file of the user's choice.
void BackUpSettings(Program& program);
// "Restore settings...": a backup of the user's choice, after the question.
void RestoreSettings(Program& program);

// A file to import or restore, by its content: a shared profile goes into
// the current profile (saved with its macros, then sent to the mouse), a
// backup replaces every setting (then the current profile is sent), each
// after a question. A plain profile file loads into the window as Import
// Profile loads one, after a question unless it came from that dialog.
// Anything else, or a file with a fault, is refused with a box that says
// what is wrong; nothing changes then.
void OpenSettingsFile(Program& program, const std::wstring& path, bool fromDialog);

}  // namespace kdx
