// config.ini: profiles, the last push, factory sections, import and export.
#pragma once

#include <string>

namespace kdx {

struct Program;

// Reads section ("CfgReset" if fromReset else "Config") + number into the model.
void LoadProfile(Program& program, const std::wstring& file, int number, bool fromReset);
// Writes the model's settings into section "Config" + number. False when the
// system refused a write (the caller tells the user, outside the model lock).
bool SaveProfile(Program& program, const std::wstring& file, int number);
bool SaveDpiLevel(Program& program, const std::wstring& file, int number);
void ImportProfile(Program& program);
void ExportProfile(Program& program);
void RestoreFactoryDefaults(Program& program);
// Reads [Init] CurConfig (at most 4 characters) as start-up does.
int ReadCurrentProfileNumber(Program& program, const std::wstring& file);
// Tells the user once that settings could not be saved (never under the lock).
void NotifySaveFailed(Program& program);

}  // namespace kdx
