#include "app/win32/startup_links.h"

#include "base/program.h"
#include "device/listener.h"
#include "ui/color_preview.h"

#include "device/win32/device_environment_win32.h"

namespace kdx::win {

void StartPromptBlinkThread(Program& program) {
    program.ports.threads->Start([&program] { PromptBlinkThread(program); }, ThreadPriority::Normal);
}

void StartColorPreviewThread(Program& program) {
    program.ports.threads->Start([&program] { ColorPreviewThread(program); }, ThreadPriority::Normal);
}

bool HandleDeviceChange(Program& program, UINT event, LPARAM data) {
    return OnDeviceChangeMessage(program, event, data);
}

}  // namespace kdx::win
