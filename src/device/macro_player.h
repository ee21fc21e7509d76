// Macro playback on a thread of its own, beside the listener: a press of a
// macro's button starts it, a second press stops it, a press of another
// macro's button stops it and starts that one. Whatever stops a playback --
// a press, another macro, a profile change, the mouse unplugged, the session
// locked, the program's end -- every key and mouse button it pressed and had
// not released is let go at once. The player talks only to the ports (input,
// clock, threads), so that another system's agent can reuse it with its own
// input.
#pragma once

#include <cstdint>

#include "macro/macro_model.h"

namespace kdx {

struct Program;

// What a press of the button of macro `pressed` does while macro `playing`
// plays (-1: none).
struct MacroPressDecision {
    bool stopPlaying = false;  // the one playing stops
    bool start = false;        // the pressed one starts
    bool operator==(const MacroPressDecision& o) const { return stopPlaying == o.stopPlaying && start == o.start; }
};
MacroPressDecision DecideMacroPress(int playing, int pressed);

// How many times a record plays: 1 in mode 0, repeatCount in mode 1 (and in
// any mode but 0 and 2, as before), without end in mode 2.
constexpr int64_t PLAYS_UNTIL_STOPPED = -1;
int64_t PlaysOf(const MacroRecord& record);

// The random variation of a macro's pauses: each pause moved by up to
// variationMs either way, evenly, never below 0 ms. A generator of its own
// (splitmix64), so that one seed gives the same pauses on every system.
class PauseVariation {
public:
    PauseVariation(uint16_t variationMs, uint64_t seed) : variation_(variationMs), state_(seed) {}
    uint32_t Vary(uint16_t delayMs);

private:
    uint64_t Next();
    uint16_t variation_;
    uint64_t state_;
};

// The press of macro `index`'s button (listener thread): stops, replaces or
// starts as DecideMacroPress says. The macro starting plays the record as it
// is now, on a thread of its own; a macro with no events or no plays starts
// nothing.
void PressMacroButton(Program& program, int index);
// Stops the playing macro, if any, and lets go of what it holds. `closing`:
// the program ends; no macro starts any more and nothing is pressed after
// this, while nothing is waited for. Any thread.
void StopMacroPlayback(Program& program, bool closing);
// The macro playing, -1 when none.
int PlayingMacro(Program& program);
// Fixes where the random variation starts (tests, benchmarks).
void SeedMacroVariation(Program& program, uint64_t seed);

// Plays macro `index` on the calling thread to its end, as a playback thread
// does (benchmarks, tests).
void PlayMacro(Program& program, int index);

}  // namespace kdx
