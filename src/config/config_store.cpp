// Placeholder bodies; the store replaces them.
#include "config/config_store.h"

#include "app/program.h"

namespace kdx {

void LoadProfile(Program&, const std::wstring&, int, bool) {}
bool SaveProfile(Program&, const std::wstring&, int) { return true; }
bool SaveDpiLevel(Program&, const std::wstring&, int) { return true; }
void ImportProfile(Program&) {}
void ExportProfile(Program&) {}
void RestoreFactoryDefaults(Program&) {}
int ReadCurrentProfileNumber(Program&, const std::wstring&) { return 0; }
void NotifySaveFailed(Program&) {}

}  // namespace kdx
