// Placeholder bodies; the macro store replaces them.
#include "macro/macro_store.h"

#include "app/program.h"

namespace kdx {

void LoadMacros(Program&, const std::wstring&) {}
bool SaveMacros(Program&, const std::wstring&) { return true; }
void ImportMacros(Program&) {}
void ExportMacros(Program&) {}

}  // namespace kdx
