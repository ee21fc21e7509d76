// Recording a macro from the keyboard. A system-wide hook takes every key
// while recording and posts it to the main window, whose message pre-filter
// hands it here; the decisions (repeat rule, limits, held keys, pauses) are
// portable, the hook itself lives with the window layer.
#pragma once

#include <cstdint>

#include "macro/event_editing.h"
#include "macro/hook_witness.h"
#include "macro/macro_model.h"

namespace kdx {

struct Program;

// Key message kinds as the system numbers them.
constexpr uint32_t KEY_MSG_DOWN = 0x100;
constexpr uint32_t KEY_MSG_UP = 0x101;
constexpr uint32_t KEY_MSG_SYS_DOWN = 0x104;
constexpr uint32_t KEY_MSG_SYS_UP = 0x105;

// The pause preset after a newly recorded event, replaced by the measured one
// when the next event comes.
constexpr uint16_t RECORDED_EVENT_DELAY_MS = 30;
constexpr int32_t MS_PER_DAY = 86400000;

// The low-level keyboard hook: at most one is installed at a time.
class KeyboardHookPort {
public:
    virtual ~KeyboardHookPort() = default;
    virtual bool Installed() const = 0;
    // May fail; Installed() then stays false and no key arrives.
    virtual void Install() = 0;
    virtual void Remove() = 0;
    // Whether keys sent by programs are taken (recorded and kept from the
    // windows) or passed on untouched; set before each install.
    virtual void TakeInjected(bool /*take*/) {}
};

// Raw keyboard input to the main window, also while it is not in front:
// registered for a recording, removed at its end.
class RawKeyboardPort {
public:
    virtual ~RawKeyboardPort() = default;
    virtual bool Register() = 0;
    virtual void Unregister() = 0;
};

// What watches the hook during a recording (hook_witness.h). Without raw
// input (none given, or its registration failed) recording is as without a
// witness.
struct HookWatch {
    RawKeyboardPort* raw = nullptr;
    HookWitness witness;
    bool active = false;  // raw input registered for this recording
    // The macro as it was before the recording, given back when the
    // recording has to stop because the hook cannot be put back.
    MacroRecord before;
};

// Record/Stop of the advanced page. Starting resets the selected macro (named
// after its line, play once) and empties the event list; stopping stores the
// number of events taken. Without any macro in the list nothing changes.
// With a watch, the witness watches the hook during the recording (nowMs:
// the input's tick, for the pauses of keys it hands over at the Stop).
void ToggleRecording(Program& program, MacroEditorView& view, KeyboardHookPort& hook, HookWatch* watch = nullptr,
                     uint32_t nowMs = 0);

enum class KeyMessageResult {
    Continue,          // the rest of the pre-filter runs
    EndWithDefault,    // the pre-filter ends with the dialog's ordinary processing
    Swallow,           // the pre-filter ends, the message handled
};

// One message seen by the main window's pre-filter while recording. Only the
// four key kinds count; a key-down repeated by the keyboard is taken once.
// Presses beyond the limits, and releases of keys not pressed during this
// recording, are not recorded and end the pre-filter. `ageMs`: how long ago
// the key was typed, for a key recorded late (the witness's).
KeyMessageResult RecordKeyMessage(Program& program, EventListView& view, uint32_t kind, uint32_t key,
                                  uint32_t ageMs = 0);

// A key message reaching the window while recording: posted by the hook, or
// the keyboard's own (the hook missed it or passed it on). The keyboard's own
// are the witness's to judge while it watches, and are swallowed; without
// one they are recorded as the hook's are.
KeyMessageResult RecordWindowKey(Program& program, EventListView& view, const HookWatch* watch, uint32_t kind,
                                 uint32_t key, bool fromHook);

// Raw input reported a key while recording (seen at nowMs, the input's tick).
void RawKeySeen(Program& program, HookWatch& watch, const WitnessKey& key, uint32_t nowMs);
// The witness's timer (HookWatch::witness.NextDue): a hook found gone is put
// back, the user is told once, and the keys it missed are recorded with
// their own timing (keys sent by programs only when they are taken). When
// it cannot be put back, the recording stops, the macro is given back as it
// was before it, and a message says why.
void WitnessDue(Program& program, MacroEditorView& view, KeyboardHookPort& hook, HookWatch& watch, uint32_t nowMs);

// Milliseconds since the last recorded event by the UTC time of day, measured
// across midnight, at most 65535; the current time (less `ageMs`) becomes the
// last event's. A key recorded late that is older than the last event (by
// less than half a day) follows it with no pause.
uint32_t ElapsedSinceLastEvent(Program& program, uint32_t ageMs = 0);

}  // namespace kdx
