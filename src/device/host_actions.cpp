#include "device/host_actions.h"

#include "base/program.h"

namespace kdx {

void InterruptHostActions(Program& program, InterruptReason reason) {
    // A shortcut's hold ends on its own within milliseconds; what it holds
    // now is let go at once. At the end nothing may be pressed any more: the
    // listener is never waited for.
    if (reason == InterruptReason::Exiting) program.shortcutInput.Close();
    else program.shortcutInput.ReleaseAll();
}

}  // namespace kdx
