#include "device/host_actions.h"

#include "base/program.h"
#include "device/macro_player.h"

namespace kdx {

void InterruptHostActions(Program& program, InterruptReason reason) {
    // A shortcut's hold ends on its own within milliseconds; what it holds
    // now is let go at once. At the end nothing may be pressed any more: the
    // listener is never waited for.
    if (reason == InterruptReason::Exiting) program.shortcutInput.Close();
    else program.shortcutInput.ReleaseAll();
    // A playing macro stops within its current pause and lets go of what it
    // holds; at the end no macro starts any more.
    StopMacroPlayback(program, reason == InterruptReason::Exiting);
}

}  // namespace kdx
