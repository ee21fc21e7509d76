// The main window's links to the subsystems it starts, in one place.
#pragma once

#include <windows.h>

namespace kdx {
struct Program;
}

namespace kdx::win {

void StartListenerThread(Program& program);
void StartPromptBlinkThread(Program& program);
void StartColorPreviewThread(Program& program);
// Start-up's reads of the skin description files; false when one is missing
// (the user has been told, and start-up ends).
bool LoadSkinLayout(Program& program);
// Looks for the mouse; true when it was found.
bool DiscoverMouse(Program& program);
// WM_DEVICECHANGE; true when our mouse was removed and the program must end.
bool HandleDeviceChange(Program& program, UINT event, LPARAM data);

}  // namespace kdx::win
