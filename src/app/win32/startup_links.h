// The main window's links to the subsystems it starts, in one place.
#pragma once

#include <windows.h>

namespace kdx {
struct Program;
}

namespace kdx::win {

void StartPromptBlink(Program& program);
void StartColorPreviewThread(Program& program);

}  // namespace kdx::win
