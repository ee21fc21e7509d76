// Recording a macro from the keyboard. A system-wide hook takes every key
// while recording and posts it to the main window, whose message pre-filter
// hands it here; the decisions (repeat rule, limits, held keys, pauses) are
// portable, the hook itself lives with the window layer.
#pragma once

#include <cstdint>

#include "macro/event_editing.h"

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
};

// Record/Stop of the advanced page. Starting resets the selected macro (named
// after its line, play once) and empties the event list; stopping stores the
// number of events taken. Without any macro in the list nothing changes.
void ToggleRecording(Program& program, MacroEditorView& view, KeyboardHookPort& hook);

enum class KeyMessageResult {
    Continue,          // the rest of the pre-filter runs
    EndWithDefault,    // the pre-filter ends with the dialog's ordinary processing
};

// One message seen by the main window's pre-filter while recording. Only the
// four key kinds count; a key-down repeated by the keyboard is taken once.
// Presses beyond the limits, and releases of keys not pressed during this
// recording, are not recorded and end the pre-filter.
KeyMessageResult RecordKeyMessage(Program& program, EventListView& view, uint32_t kind, uint32_t key);

// Milliseconds since the last recorded event by the UTC time of day, measured
// across midnight, at most 65535; the current time becomes the last event's.
uint32_t ElapsedSinceLastEvent(Program& program);

}  // namespace kdx
