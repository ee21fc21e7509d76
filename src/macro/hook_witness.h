// A second witness of the keyboard while a macro is recorded. Windows removes
// a low-level keyboard hook without a word when its thread is slow to answer
// (a stalled paint, a busy machine); the keys then go to whatever window is in
// front and the recorder would go on showing "recording". Raw keyboard input
// reports every key independently of the hook: each key it reports must have
// had its hook call within WITNESS_WINDOW_MS of the key's own time, before or
// after it (which of the two comes first is not relied on). A raw key left
// without one for that long after it was seen means the hook is gone: the
// hook is put back, once per burst of such keys, and the keys the hook missed
// are handed over to be recorded, oldest first, with their own times.
//
// Times are the input's own millisecond tick (the key records' time, which
// the hook and raw input share), compared as differences so that the tick's
// wrap does not matter. These are decisions only; the window layer feeds the
// keys in, arms a timer for NextDue and carries out the verdicts.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kdx {

constexpr uint32_t WITNESS_WINDOW_MS = 200;
// Missed keys this far apart are two bursts: a second one may put the hook
// back again.
constexpr uint32_t WITNESS_BURST_GAP_MS = 1000;

struct WitnessKey {
    uint32_t kind = 0;        // KEY_MSG_* (recorder.h)
    uint8_t virtualKey = 0;   // as the hook names it: left and right modifiers apart
    uint16_t scanCode = 0;    // 0xE0xx for an extended key; 0 when not known
    bool injected = false;    // sent by a program rather than typed
    uint32_t timeMs = 0;      // the input's own time
};

// Raw input's keyboard record in the hook's terms: Shift, Ctrl and Alt named
// as their left or right key (by the make code and RI_KEY_E0 = 2 in `flags`),
// key up by RI_KEY_BREAK = 1, injected when no device sent it. Nothing for a
// record that is no key of its own: code 0 or 0xFF (overruns, unmapped keys)
// and the extra Shift a keyboard sends around some extended keys (E0 2A, E0 36).
std::optional<WitnessKey> KeyOfRawInput(uint16_t virtualKey, uint16_t makeCode, uint16_t flags, uint32_t message,
                                        bool fromDevice, uint32_t timeMs);

struct WitnessVerdict {
    bool reinstall = false;     // put the hook back, then call Reinstalled
    bool firstRemoval = false;  // the first removal seen in this recording: tell the user
    std::vector<WitnessKey> missed;
};

class HookWitness {
public:
    void Start();
    // Recording ends: the raw keys not yet judged. The hook's calls for keys
    // typed before the Stop have all been made by now, so these are missed.
    std::vector<WitnessKey> Stop();
    bool Watching() const { return watching_; }

    // The hook saw a key. False when the witness had already handed it over
    // as missed: it must not be recorded twice.
    bool OnHookKey(const WitnessKey& key);
    // Raw input reported a key, seen by the window at `nowMs`.
    void OnRawKey(const WitnessKey& key, uint32_t nowMs);

    // When OnDue is to be called next; nothing while no raw key waits.
    std::optional<uint32_t> NextDue() const;
    WitnessVerdict OnDue(uint32_t nowMs);

    // What came of a reinstall a verdict asked for. True when the hook must
    // be removed again: the recording ended meanwhile.
    bool Reinstalled(bool ok);

private:
    struct Seen {
        WitnessKey key;
        uint32_t seenAt;
    };
    void Forget(uint32_t nowMs);

    bool watching_ = false;
    bool burstOpen_ = false;
    bool told_ = false;
    uint32_t lastRawAt_ = 0;
    std::deque<WitnessKey> hookKeys_;  // hook calls no raw key has come for yet
    std::deque<Seen> waiting_;         // raw keys without a hook call so far
    std::deque<WitnessKey> handedOver_;  // missed keys, for a hook call that comes late after all
};

}  // namespace kdx
