#include "app/win32/startup_links.h"

#include "base/program.h"
#include "device/listener.h"
#include "ui/color_preview.h"

namespace kdx::win {

void StartPromptBlink(Program& program) { kdx::StartPromptBlink(program); }

void StartColorPreviewThread(Program& program) { kdx::StartColorPreviewThread(program); }

}  // namespace kdx::win
