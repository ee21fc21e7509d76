// What the host-side actions keep between button presses: the macro playing
// on its own thread, and the windows already warned that synthesised input
// cannot reach them. Touched by the listener, the window's thread and the
// playback threads, each part under its own mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

namespace kdx {

struct MacroPlayback;  // device/macro_player.cpp

struct MacroPlaybackState {
    std::mutex mutex;  // guards the fields below it
    // The playback running or about to run; null when none plays.
    std::shared_ptr<MacroPlayback> current;
    // The program ends: no playback starts any more.
    bool closed = false;
    // Where the random variation of pauses starts; tests fix it.
    uint64_t seed = 0;
    bool seedFixed = false;

    // Held by a playback's thread from its first input to its last release,
    // so that a macro started in place of another begins only once the other
    // has let go of its keys.
    std::mutex sending;
};

struct InputTargetState {
    std::mutex mutex;  // guards the fields below it
    uint64_t lastWindow = 0;      // the window in front at the last input
    std::set<uint64_t> warned;    // windows told about already
};

struct HostActionState {
    MacroPlaybackState playback;
    InputTargetState target;
    // The profile the last push gave the mouse (0 before the first).
    std::atomic<int32_t> pushedProfile{0};
};

}  // namespace kdx
