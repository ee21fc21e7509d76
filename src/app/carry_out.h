// Running the steps the main window's decisions return: the store, the push
// and the macro operations directly, the window's own steps through its view.
#pragma once

#include "ui/interaction.h"

namespace kdx {

struct Program;

// Runs the steps in order. Store, push and macro operations are called on
// the program; a refused save is told to the user once, outside the lock.
void CarryOut(Program& program, MainWindowView& window, const Actions& actions);

}  // namespace kdx
