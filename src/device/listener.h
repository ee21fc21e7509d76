// The listener: reads the mouse's input reports, completes the activation
// handshake and carries out host-side button functions. And the thread that
// blinks the activation prompt.
#pragma once

#include <cstdint>

#include "device/macro_player.h"

namespace kdx {

struct Program;

// A read that fails while the mouse is still there is tried again after a
// pause that starts at 2 ms and doubles up to a second, so that a mouse in
// trouble costs a wake-up a second at most.
constexpr uint32_t LISTENER_PAUSE_MS = 2;
constexpr uint32_t LISTENER_PAUSE_LIMIT_MS = 1000;
// After this many failed reads of one handle in a row the listener tells the
// window (UiHooks::linkBroken), which opens the link anew.
constexpr uint32_t LISTENER_FAILURES_BEFORE_REOPEN = 4;
constexpr uint32_t BLINK_STEP_MS = 500;
constexpr uint32_t KEY_COMBINATION_HOLD_MS = 20;

// The next DPI level for an action (DPI_ACTION_*), searching the enabled
// levels. Down and up stop at the ends; cycle wraps and finds `level` again
// when it is the only enabled level. With no level enabled, or none in the
// direction asked, the level stays as it is. A level outside 0..3 (only a
// hand-edited file gives one) searches the levels that exist: down from above
// 3 starts at 3, up and cycle from outside start at 0.
int32_t NextDpiLevel(int32_t level, const uint8_t (&enabled)[4], int32_t action);

// One round of the listener: one read and what follows from it. A report
// too short, or with another report id than the input collection's, is read
// and left alone. Returns false when nothing was read (no handle, a failed or
// cancelled read); the handle of a link closed during the read is closed.
bool ListenerStep(Program& program);
// The pause after `failures` failed reads in a row (0: the first).
uint32_t ListenerRetryPause(uint32_t failures);
// What the listener does when a step read nothing: closes the read handles
// of closed links; with no read handle it sleeps until discovery opens one
// (or the listener is stopped); when the read was of a link closed since, it
// returns at once to read the new one; otherwise it pauses as
// ListenerRetryPause says, and asks for a new link once the same handle has
// failed LISTENER_FAILURES_BEFORE_REOPEN times. `failures` counts the failed
// reads of the current handle in a row.
void ListenerIdle(Program& program, uint32_t& failures);
// Until DeviceLink::stopListener (which the program never sets): ListenerStep,
// and ListenerIdle when it read nothing.
void ListenerThread(Program& program);
// Ends ListenerThread: wakes it if it sleeps (tests).
void StopListener(Program& program);

// The function of button 1..8 as the listener performs it.
// A macro's button starts, stops or replaces a playback (device/macro_player.h).
void PerformButtonFunction(Program& program, int button);

// The activation prompt blinks while the main page shows and the driver
// waits, in rounds of six steps BLINK_STEP_MS apart: a round starts only then,
// and only hiding the window ends it early. One blink at a time:
// blinkThreadRunning belongs to it, and whoever sets the flag from 0 starts it.
//
// One step: inverts promptBlinkOn and asks for a repaint, or ends the blink
// (promptBlinkOn set, blinkThreadRunning clear). `round` is the place in the
// round (0 at its start). Returns the pause until the next step, 0 once the
// blink has ended.
uint32_t PromptBlinkStep(Program& program, int& round);
// The steps on a thread of their own; returns 0.
int PromptBlinkThread(Program& program);
// Starts the blink for a caller that has just set blinkThreadRunning from 0:
// as steps of the window's thread (UiPort::RunSteps), else on a thread of its
// own. Clears the flag again when neither can start (false).
bool StartPromptBlink(Program& program);

}  // namespace kdx
