#include "device/macro_player.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/program.h"
#include "device/input_target.h"

namespace kdx {

// One run of a macro: a copy of its record taken when it started (an edit in
// the window meanwhile does not change what plays) and its stop signal. Its
// input goes through Program::macroInput, which remembers what is held.
struct MacroPlayback {
    MacroPlayback(int i, const MacroRecord& r, std::unique_ptr<WaitSignal> s, uint64_t seed)
        : index(i), record(r), stop(std::move(s)), variationSeed(seed) {}
    const int index;
    const MacroRecord record;
    const std::unique_ptr<WaitSignal> stop;
    const uint64_t variationSeed;
};

namespace {

// Virtual keys that need the extended flag when synthesised.
constexpr uint8_t kExtendedKeys[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2C,
                                     0x2D, 0x2E, 0x5B, 0x5D, 0x6F, 0x90, 0xA1, 0xA3, 0xA5};

struct FixedScanCode {
    uint8_t virtualKey;
    uint8_t scanCode;
};
// Keys whose scan code the system's mapping does not give as the key sends it.
constexpr FixedScanCode kFixedScanCodes[] = {{0x2C, 0x37}, {0x13, 0x45}, {0x5B, 0x5B}};

// A round of a repeat-until-stopped macro whose pauses are all 0 waits this
// long before the next round, so that it cannot flood the system with input.
constexpr uint32_t UNTIL_STOPPED_ROUND_MS = 1;

bool IsExtendedKey(uint8_t vk) {
    return std::find(std::begin(kExtendedKeys), std::end(kExtendedKeys), vk) != std::end(kExtendedKeys);
}

uint8_t ScanCodeOf(InputPort& input, uint8_t vk) {
    for (const FixedScanCode& f : kFixedScanCodes)
        if (f.virtualKey == vk) return f.scanCode;
    return static_cast<uint8_t>(input.MapVirtualKey(vk));
}

void PlayEvent(InputPort& input, const MacroEvent& e) {
    const bool down = e.action == ACTION_DOWN;
    if (!down && e.action != ACTION_UP) return;
    if (e.virtualKey == VK_MOUSE_LEFT) {
        input.Mouse(down ? InputPort::MOUSE_LEFT_DOWN : InputPort::MOUSE_LEFT_UP);
    } else if (e.virtualKey == VK_MOUSE_RIGHT) {
        input.Mouse(down ? InputPort::MOUSE_RIGHT_DOWN : InputPort::MOUSE_RIGHT_UP);
    } else if (e.virtualKey > VK_MOUSE_RIGHT) {
        input.Mouse(down ? InputPort::MOUSE_MIDDLE_DOWN : InputPort::MOUSE_MIDDLE_UP);
    } else {
        const uint32_t flags = (IsExtendedKey(e.virtualKey) ? InputPort::KEY_EXTENDED : 0) | (down ? 0 : InputPort::KEY_UP);
        input.Key(e.virtualKey, ScanCodeOf(input, e.virtualKey), flags);
    }
}

uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The events of the record, to its end or until the stop is raised.
void Play(Program& program, const MacroPlayback& p) {
    const int64_t plays = PlaysOf(p.record);
    const int events = std::min<int>(p.record.eventCount, MAX_MACRO_EVENTS);
    if (plays == 0 || events == 0) return;
    ClockPort& clock = *program.ports.clock;
    InputPort& input = program.macroInput;
    WaitSignal& stop = *p.stop;
    PauseVariation variation(p.record.variationMs, p.variationSeed);
    clock.BeginPreciseTiming();
    for (int64_t round = 0; plays == PLAYS_UNTIL_STOPPED || round < plays; ++round) {
        uint64_t paused = 0;
        bool stopped = false;
        for (int k = 0; k < events && !stopped; ++k) {
            if (stop.Raised()) {
                stopped = true;
                break;
            }
            const MacroEvent& e = p.record.events[k];
            if (e.action == ACTION_DOWN || e.action == ACTION_UP) NoteInputTarget(program);
            PlayEvent(input, e);
            const uint32_t pause = variation.Vary(e.delayMs);
            paused += pause;
            stopped = !clock.SleepPreciseUnless(pause, stop);
        }
        if (stopped) break;
        if (plays == PLAYS_UNTIL_STOPPED && paused == 0 && !clock.SleepPreciseUnless(UNTIL_STOPPED_ROUND_MS, stop))
            break;
    }
    clock.EndPreciseTiming();
}

// The body of a playback thread. A macro that ends by itself leaves held
// what it pressed and never released, as it always has; a stopped one lets
// go of everything.
void RunPlayback(Program& program, const std::shared_ptr<MacroPlayback>& p) {
    MacroPlaybackState& state = program.hostActions.playback;
    std::lock_guard<std::mutex> order(state.sending);
    if (!p->stop->Raised()) Play(program, *p);
    {
        // Over: a press of its button from now on starts it again (and
        // waits for this thread to let go of `sending`).
        std::lock_guard<std::mutex> guard(state.mutex);
        if (state.current == p) state.current.reset();
    }
    // Whatever it pressed after the stop had already let go.
    if (p->stop->Raised()) program.macroInput.ReleaseAll();
}

uint64_t NextSeed(Program& program, MacroPlaybackState& state) {
    // Under state.mutex.
    if (!state.seedFixed && state.seed == 0 && program.ports.clock)
        state.seed = program.ports.clock->NowMs() ^ reinterpret_cast<uintptr_t>(&state);
    return SplitMix(state.seed);
}

}  // namespace

MacroPressDecision DecideMacroPress(int playing, int pressed) {
    if (pressed < 0) return {playing >= 0, false};
    if (playing == pressed) return {true, false};
    return {playing >= 0, true};
}

int64_t PlaysOf(const MacroRecord& record) {
    if (record.repeatMode == REPEAT_ONCE) return 1;
    if (record.repeatMode == REPEAT_UNTIL_STOPPED) return PLAYS_UNTIL_STOPPED;
    return record.repeatCount;
}

uint64_t PauseVariation::Next() { return SplitMix(state_); }

uint32_t PauseVariation::Vary(uint16_t delayMs) {
    if (variation_ == 0) return delayMs;
    const int64_t span = 2 * static_cast<int64_t>(variation_) + 1;
    const int64_t offset = static_cast<int64_t>(Next() % static_cast<uint64_t>(span)) - variation_;
    return static_cast<uint32_t>(std::max<int64_t>(0, delayMs + offset));
}

void PressMacroButton(Program& program, int index) {
    MacroRecord record;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        if (index < 0 || index >= MAX_MACROS || index >= program.macros.macroCount) return;
        record = program.macros.macros[index];
    }
    MacroPlaybackState& state = program.hostActions.playback;
    std::shared_ptr<MacroPlayback> stopped, started;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        if (state.closed) return;
        const MacroPressDecision decision = DecideMacroPress(state.current ? state.current->index : -1, index);
        if (decision.stopPlaying) stopped = std::move(state.current);
        if (decision.start && PlaysOf(record) != 0 && record.eventCount != 0 && program.ports.clock &&
            program.ports.threads) {
            started = std::make_shared<MacroPlayback>(index, record, program.ports.clock->MakeSignal(),
                                                      NextSeed(program, state));
            state.current = started;
        }
    }
    if (stopped) {
        stopped->stop->Raise();
        program.macroInput.ReleaseAll();
    }
    if (!started) return;
    if (!program.ports.threads->Start([&program, started] { RunPlayback(program, started); }, ThreadPriority::Highest)) {
        std::lock_guard<std::mutex> guard(state.mutex);
        if (state.current == started) state.current.reset();
    }
}

void StopMacroPlayback(Program& program, bool closing) {
    MacroPlaybackState& state = program.hostActions.playback;
    std::shared_ptr<MacroPlayback> stopped;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        if (closing) state.closed = true;
        stopped = std::move(state.current);
    }
    if (stopped) stopped->stop->Raise();
    // Released here at once; the thread releases again whatever it pressed
    // on its way out. At the end it may never get there: from now on its
    // presses are dropped. What a macro that ended by itself left held goes too.
    if (closing) program.macroInput.Close();
    else program.macroInput.ReleaseAll();
}

int PlayingMacro(Program& program) {
    MacroPlaybackState& state = program.hostActions.playback;
    std::lock_guard<std::mutex> guard(state.mutex);
    return state.current ? state.current->index : -1;
}

void SeedMacroVariation(Program& program, uint64_t seed) {
    MacroPlaybackState& state = program.hostActions.playback;
    std::lock_guard<std::mutex> guard(state.mutex);
    state.seed = seed;
    state.seedFixed = true;
}

void PlayMacro(Program& program, int index) {
    MacroRecord record;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        if (index < 0 || index >= MAX_MACROS || index >= program.macros.macroCount) return;
        record = program.macros.macros[index];
    }
    if (!program.ports.clock) return;
    uint64_t seed;
    {
        std::lock_guard<std::mutex> guard(program.hostActions.playback.mutex);
        seed = NextSeed(program, program.hostActions.playback);
    }
    const MacroPlayback playback(index, record, program.ports.clock->MakeSignal(), seed);
    Play(program, playback);
}

}  // namespace kdx
