// Macro.dat and the other macro files: the "Macros" section of 3192-digit records.
#pragma once

#include <string>

namespace kdx {

struct Program;

void LoadMacros(Program& program, const std::wstring& file);
// False when the system refused a write.
bool SaveMacros(Program& program, const std::wstring& file);
void ImportMacros(Program& program);
void ExportMacros(Program& program);

}  // namespace kdx
