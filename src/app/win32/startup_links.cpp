#include "app/win32/startup_links.h"

#include "base/program.h"
#include "device/listener.h"
#include "ui/color_preview.h"

#include "device/win32/device_environment_win32.h"

namespace kdx::win {

void StartPromptBlinkThread(Program& program) { kdx::StartPromptBlinkThread(program); }

void StartColorPreviewThread(Program& program) { kdx::StartColorPreviewThread(program); }

bool HandleDeviceChange(Program& program, UINT event, LPARAM data) {
    return OnDeviceChangeMessage(program, event, data);
}

}  // namespace kdx::win
