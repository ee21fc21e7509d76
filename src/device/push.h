// Feature reports to the mouse: the push of the whole configuration, the DPI
// report and the release report, all through the one shared report buffer.
#pragma once

namespace kdx {

struct Program;

void ApplyConfiguration(Program& program);
void SendReleaseReport(Program& program);

}  // namespace kdx
