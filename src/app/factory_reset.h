// The factory reset: it spans the configuration store, the macro store and
// the push, so it lives above all three.
#pragma once

namespace kdx {

struct Program;

// Factory profile 1 into the model and section Config1, Config5..2 from their
// CfgReset sections, the current profile reloaded, the factory macros loaded
// and saved, then a push. Refused saves tell the user once.
void RestoreFactoryDefaults(Program& program);

}  // namespace kdx
