/*
 * Turns the keyboard messages of a recording into the events of one macro record. ToggleRecording
 * opens and closes the recording; in between, window messages pass through RecordWindowKey to
 * RecordKeyMessage, which filters them, times them and writes the event under program.lock. With
 * an active watch, RawKeySeen feeds the witness and WitnessDue carries out its verdict, sending
 * missed keys down the same RecordKeyMessage path. The number of events taken lives in the
 * recorder's state and is stored in the macro at the stop.
 */
#include "macro/recorder.h"

#include <algorithm>
#include <mutex>

#include "base/program.h"
#include "macro/recording_delays.h"

namespace kdx {
namespace {

bool IsDownKind(uint32_t kind) { return kind == KEY_MSG_DOWN || kind == KEY_MSG_SYS_DOWN; }
bool IsUpKind(uint32_t kind) { return kind == KEY_MSG_UP || kind == KEY_MSG_SYS_UP; }

void StartRecording(Program& program, MacroEditorView& view, KeyboardHookPort& hook, HookWatch* watch, int macro) {
    EditingState& editing = program.editing;
    RecorderState& recorder = editing.recorder;
    recorder.heldCount = 0;
    std::fill(std::begin(recorder.heldKeys), std::end(recorder.heldKeys), uint8_t{0});
    recorder.includeInjected = editing.recordInjected.load() != 0;
    editing.recorderNote = RECORDER_NOTE_NONE;
    // Set before the install below, so that the hook knows from its first key whether to take
    // those sent by programs.
    hook.TakeInjected(recorder.includeInjected);
    if (!hook.Installed()) hook.Install();
    if (watch) {
        // A failed registration leaves active false, and the witness is then neither started here
        // nor asked later.
        watch->active = watch->raw != nullptr && watch->raw->Register();
        if (watch->active) watch->witness.Start();
    }
    recorder.recordMacroIndex = macro;
    editing.upEventCount = 0;
    editing.downEventCount = 0;
    recorder.recordedCount = 0;
    // The delay choice with the pause in its box holds for this recording and
    // is remembered for the next.
    ChooseRecordingDelays(program, editing.recordDelayMode, view.FixedDelayText());
    // Copied after the call above, which may have changed both. RecordKeyMessage reads these
    // copies, so a choice made during the recording does not alter its pauses.
    recorder.delayMode = editing.recordDelayMode;
    recorder.fixedDelayMs = editing.recordFixedDelayMs;
    // The reset below wipes the name with the rest of the record, so it is set again from the list
    // line.
    const std::wstring name = view.MacroLineText(macro);
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        MacroRecord& record = program.macros.macros[macro];
        // Must come before the reset: FailRecording gives this copy back, and a later one would
        // hold an empty macro.
        if (watch) watch->before = record;
        // The variation is the macro's, not the recording's.
        const uint16_t variation = record.variationMs;
        record = MacroRecord();
        record.variationMs = variation;
        record.SetName(name);
        program.macros.currentMacro = macro;
        record.repeatMode = 0;
        record.repeatCount = 1;
    }
    view.SetRepeatCountText(L"1");
    view.EnableRepeatCount(false);
    view.Clear();
}

// Keys the witness handed over, as the hook would have posted them.
void RecordMissedKeys(Program& program, EventListView& view, const std::vector<WitnessKey>& keys, uint32_t nowMs) {
    for (const WitnessKey& key : keys) {
        if (key.injected && !program.editing.recorder.includeInjected) continue;
        // The signed difference stays right when the tick counter wraps: a key at 0xFFFFFFFB seen
        // at 5 is 10 ms old. A key stamped later than nowMs comes out negative and counts as age
        // 0.
        const int32_t age = static_cast<int32_t>(nowMs - key.timeMs);
        RecordKeyMessage(program, view, key.kind, key.virtualKey, age > 0 ? static_cast<uint32_t>(age) : 0);
    }
}

// Can be called again without effect, since active is cleared once the raw input is unregistered.
void EndWatch(HookWatch* watch) {
    if (!watch || !watch->active) return;
    if (watch->raw) watch->raw->Unregister();
    watch->active = false;
}

void StopRecording(Program& program, KeyboardHookPort& hook, HookWatch* watch) {
    RecorderState& recorder = program.editing.recorder;
    EndWatch(watch);
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        program.macros.macros[recorder.recordMacroIndex].eventCount = static_cast<uint8_t>(recorder.recordedCount);
    }
    if (hook.Installed()) hook.Remove();
}

// The hook is gone and cannot be put back: nothing of this recording is
// kept, and the user is told.
void FailRecording(Program& program, MacroEditorView& view, KeyboardHookPort& hook, HookWatch& watch) {
    EditingState& editing = program.editing;
    // Cleared first, so that RecordKeyMessage takes no further key into a macro that is about to
    // be given back.
    editing.isRecording = 0;
    editing.recorderNote = RECORDER_NOTE_NONE;
    // The keys the witness returns are dropped on purpose, as the whole recording is discarded.
    watch.witness.Stop();
    EndWatch(&watch);
    if (hook.Installed()) hook.Remove();
    const int macro = editing.recorder.recordMacroIndex;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        program.macros.macros[macro] = watch.before;
    }
    // Comes after the record is restored, so that the list shows the old events and not the
    // recorded ones.
    ShowMacroEvents(program, view, macro);
    if (program.ports.ui) {
        program.ports.ui->PostMessageBox(program.language.Text(TextId::RecordingStoppedNoHook));
        program.ports.ui->RequestRepaint();
    }
}

}  // namespace

void ToggleRecording(Program& program, MacroEditorView& view, KeyboardHookPort& hook, HookWatch* watch,
                     uint32_t nowMs) {
    view.FocusEventList();
    if (view.MacroLineCount() == 0) return;
    const bool starting = program.editing.isRecording.load() == 0;
    // Keys typed just before the Stop that the hook did not see.
    if (!starting && watch && watch->active) RecordMissedKeys(program, view, watch->witness.Stop(), nowMs);
    // Changed only after the witness's last keys went in above: RecordKeyMessage ignores every key
    // once this is 0.
    program.editing.isRecording = starting ? 1 : 0;
    if (starting) {
        // The list never holds more lines than the table has records.
        const int macro = std::clamp(view.SelectedMacroLine(), 0, MAX_MACROS - 1);
        // A negative selection has been clamped to 0 here, so the first macro is the one recorded.
        StartRecording(program, view, hook, watch, macro);
    } else {
        StopRecording(program, hook, watch);
    }
}

KeyMessageResult RecordWindowKey(Program& program, EventListView& view, const HookWatch* watch, uint32_t kind,
                                 uint32_t key, bool fromHook) {
    // The witness hands over the keys the hook missed, so recording the window's own message as
    // well could enter one key twice.
    if (!fromHook && watch && watch->active && (IsDownKind(kind) || IsUpKind(kind))) return KeyMessageResult::Swallow;
    return RecordKeyMessage(program, view, kind, key);
}

void RawKeySeen(Program& program, HookWatch& watch, const WitnessKey& key, uint32_t nowMs) {
    // Drops raw input that arrives when no watched recording is running.
    if (!program.editing.isRecording.load() || !watch.active) return;
    watch.witness.OnRawKey(key, nowMs);
}

void WitnessDue(Program& program, MacroEditorView& view, KeyboardHookPort& hook, HookWatch& watch, uint32_t nowMs) {
    if (!program.editing.isRecording.load() || !watch.active) return;
    const WitnessVerdict verdict = watch.witness.OnDue(nowMs);
    if (verdict.reinstall) {
        // Windows removed it without a word; removing it again is harmless
        // and keeps two from ever being installed.
        hook.Remove();
        hook.Install();
        const bool ok = hook.Installed();
        // The witness may ask for the new hook to be taken out again. Because ok was read before
        // that, such a removal does not count as a failed install and the recording goes on.
        if (watch.witness.Reinstalled(ok)) hook.Remove();
        // Leaves before the missed keys are recorded, which would otherwise be appended to the
        // macro just given back.
        if (!ok) return FailRecording(program, view, hook, watch);
    }
    if (verdict.firstRemoval) {
        program.editing.recorderNote = RECORDER_NOTE_HOOK_PUT_BACK;
        if (program.ports.ui) program.ports.ui->RequestRepaint();
    }
    RecordMissedKeys(program, view, verdict.missed, nowMs);
}

KeyMessageResult RecordKeyMessage(Program& program, EventListView& view, uint32_t kind, uint32_t key, uint32_t ageMs) {
    EditingState& editing = program.editing;
    if (!editing.isRecording.load() || !(IsDownKind(kind) || IsUpKind(kind))) return KeyMessageResult::Continue;
    RecorderState& recorder = editing.recorder;
    // Compared with the last message that was not refused, by kind and key together: 0x100 twice
    // for the same key gives one event, while down, up, down gives three.
    const bool repeated = kind == recorder.lastMessage && key == recorder.lastKey;
    if (!repeated && recorder.recordedCount < RECORD_EVENT_LIMIT) {
        const uint8_t code = static_cast<uint8_t>(key);
        uint8_t action;
        if (IsDownKind(kind)) {
            // A tenth key held at once has no place left among the held keys;
            // it is refused like a press beyond the limit.
            if (editing.downEventCount.load() >= RECORD_DOWN_LIMIT || recorder.heldCount >= HELD_KEY_CAPACITY)
                return KeyMessageResult::EndWithDefault;
            // Kept in the order of pressing; the release branch looks the key up here and takes it
            // out.
            recorder.heldKeys[recorder.heldCount++] = code;
            action = ACTION_DOWN;
        } else {
            // A key already down when recording began has no press to pair with.
            uint8_t* const held = recorder.heldKeys;
            uint8_t* const end = held + recorder.heldCount;
            uint8_t* const found = std::find(held, end, code);
            if (found == end) return KeyMessageResult::EndWithDefault;
            // Closes the gap: with A, B, C held, releasing A moves B and C forward and leaves B,
            // C. Copying towards the front is allowed on overlapping ranges.
            std::copy(found + 1, end, found);
            --recorder.heldCount;
            action = ACTION_UP;
        }
        const int n = recorder.recordedCount;
        // Called only after the refusals above, because it moves the time of the last event; a
        // refused key must not shorten the pause of the next one.
        const uint32_t elapsed = ElapsedSinceLastEvent(program, ageMs);
        const RecordedPauses pauses = PausesFor({recorder.delayMode, recorder.fixedDelayMs}, elapsed);
        {
            std::lock_guard<std::recursive_mutex> guard(program.lock);
            MacroRecord& record = program.macros.macros[recorder.recordMacroIndex];
            record.events[n].virtualKey = code;
            record.events[n].action = action;
            // A pause belongs to the event before it, so it is known one event late. With measured
            // delays, a key 120 ms after the last stores 120 in event n - 1 and the preset 30 in
            // event n, until the next key replaces it.
            if (n > 0) {
                record.events[n - 1].delayMs = pauses.previous;
                record.events[n].delayMs = pauses.preset;
            } else if (recorder.delayMode == RECORD_DELAYS_FIXED) {
                // A fixed pause follows every event, the only one too.
                record.events[n].delayMs = pauses.preset;
            }
        }
        AppendEventLines(program, view, recorder.recordMacroIndex, n);
        ++recorder.recordedCount;
    }
    recorder.lastMessage = kind;
    recorder.lastKey = key;
    return KeyMessageResult::Continue;
}

uint32_t ElapsedSinceLastEvent(Program& program, uint32_t ageMs) {
    TimeOfDay now;
    if (program.ports.clock) now = program.ports.clock->UtcTimeOfDay();
    int32_t t = ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
    if (ageMs > 0) {
        // Limited to less than a day, so that one added day is enough to bring t back into range:
        // 100 ms past midnight less 300 gives -200, which becomes 86399800.
        t -= static_cast<int32_t>(std::min<uint32_t>(ageMs, MS_PER_DAY - 1));
        if (t < 0) t += MS_PER_DAY;
    }
    RecorderState& recorder = program.editing.recorder;
    int32_t d = t - recorder.lastEventTimeMs;
    // The half-day bound tells a late key from a crossed midnight. Last event 5000 and t 4800 give
    // -200, a late key: the pause is 0 and the last event's time stays 5000. Last event 86399900
    // and t 50 give -86399850, which is midnight.
    if (ageMs > 0 && d < 0 && d > -MS_PER_DAY / 2) {
        // Typed before the last recorded event: right after it, then.
        return 0;
    }
    recorder.lastEventTimeMs = t;
    // In the midnight case, -86399850 plus a day is the true pause of 150 ms.
    if (d < 0) d += MS_PER_DAY;
    // The cap lets the result fit the 16-bit pause of an event.
    return static_cast<uint32_t>(std::min<int32_t>(d, 65535));
}

}  // namespace kdx
