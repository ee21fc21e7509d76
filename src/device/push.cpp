// Placeholder bodies; the device link replaces them.
#include "device/push.h"

#include "app/program.h"

namespace kdx {

void ApplyConfiguration(Program&) {}
void SendReleaseReport(Program&) {}

}  // namespace kdx
