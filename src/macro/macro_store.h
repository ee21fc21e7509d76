// Macro.dat and the other macro files: the "Macros" section of 3192-digit records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "macro/macro_model.h"

namespace kdx {

struct Program;
class ProfileFilePort;
class ProfileTransaction;

inline const std::wstring MACRO_SECTION = L"Macros";
inline const std::wstring MACRO_COUNT_KEY = L"macroNum";
// The random variation of record i's pauses, beside the record: readers that
// know only the count and the records pass over it, and a file without it
// plays without variation.
inline const std::wstring MACRO_VARIATION_KEY = L"variation";

// A key of the "Macros" section and its value.
struct MacroFileEntry {
    std::wstring key, value;
};
// What SaveMacros writes for the table, in order: the count, then each
// record with its variation.
std::vector<MacroFileEntry> MacroFileEntries(const MacroTable& table);
// Adds those writes to a transaction (under the lock the table is read under).
void AddMacroTable(ProfileTransaction& save, const MacroTable& table);
// The table a macro file holds (currentMacro the last macro), after the
// saves on their way to it have landed; a missing file is an empty table.
// Nothing when the file is there and could not be read.
std::optional<MacroTable> ReadMacroFile(ProfileFilePort& files, const std::wstring& file);
// The table's records and count become the program's, the last macro the
// current one, as a load leaves them. Under the lock.
void PutMacroTable(MacroTable& into, const MacroTable& table);

// False when the file is there but could not be read: the table stays as it
// was and the user is told (once per episode).
bool LoadMacros(Program& program, const std::wstring& file);
// Sealed under the lock and handed to the saver thread; false only when it
// was committed here and refused (see SaveProfile).
bool SaveMacros(Program& program, const std::wstring& file);
void ImportMacros(Program& program);
void ExportMacros(Program& program);

}  // namespace kdx
