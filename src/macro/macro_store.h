// Macro.dat and the other macro files: the "Macros" section of 3192-digit records.
#pragma once

#include <string>

namespace kdx {

struct Program;

// False when the file is there but could not be read: the table stays as it
// was and the user is told (once per episode).
bool LoadMacros(Program& program, const std::wstring& file);
// Sealed under the lock and handed to the saver thread; false only when it
// was committed here and refused (see SaveProfile).
bool SaveMacros(Program& program, const std::wstring& file);
void ImportMacros(Program& program);
void ExportMacros(Program& program);

}  // namespace kdx
