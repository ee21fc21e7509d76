/*
 * Applies the recorder's delay choice and carries it between program.editing and config.ini.
 * LoadRecordingDelays fills the editing state from the file; PausesFor turns the choice and a
 * measured gap into the two pauses that RecordKeyMessage stores. Both Choose functions start from
 * the current choices, change their own part and pass the old and new sets to Keep, which updates
 * the state and submits a save only when something differs.
 */
#include "macro/recording_delays.h"

#include <algorithm>
#include <cwchar>

#include "base/program.h"
#include "config/decimal.h"
#include "config/profile_transaction.h"
#include "macro/recorder.h"

namespace kdx {
namespace {

const std::wstring& SECTION = RECORDING_DELAYS_SECTION;
const std::wstring& MODE_KEY = RECORDING_DELAYS_MODE_KEY;
const std::wstring& FIXED_KEY = RECORDING_DELAYS_FIXED_KEY;
const std::wstring& INJECTED_KEY = RECORDING_DELAYS_INJECTED_KEY;
constexpr size_t VALUE_CHARS = 12;

}  // namespace

// For a gap of 120 ms, measured delays give 120 and the preset 30, a fixed pause of 50 gives 50
// and 50, and none gives 0 and 0. Any unknown mode is treated as measured.
RecordedPauses PausesFor(const RecordingDelays& delays, uint32_t measuredMs) {
    switch (delays.mode) {
        case RECORD_DELAYS_FIXED: return {delays.fixedMs, delays.fixedMs};
        case RECORD_DELAYS_NONE: return {0, 0};
        default: return {static_cast<uint16_t>(std::min<uint32_t>(measuredMs, 65535)), RECORDED_EVENT_DELAY_MS};
    }
}

RecordingDelays ReadRecordingDelays(ProfileFilePort& files, const std::wstring& configPath) {
    // An unreadable file gives the defaults here; a caller that must tell the two apart uses
    // TryReadRecordingDelays.
    return TryReadRecordingDelays(files, configPath).value_or(RecordingDelays{});
}

std::optional<RecordingDelays> TryReadRecordingDelays(ProfileFilePort& files, const std::wstring& configPath) {
    RecordingDelays d;
    const std::optional<std::vector<std::wstring>> read =
        files.TryReadMany(configPath, {{SECTION, MODE_KEY, VALUE_CHARS},
                                       {SECTION, FIXED_KEY, VALUE_CHARS},
                                       {SECTION, INJECTED_KEY, VALUE_CHARS}});
    if (!read) return std::nullopt;
    // The indexes below follow the order of the three requests above, so both must change
    // together.
    const std::vector<std::wstring>& values = *read;
    const int32_t mode = ReadDecimalPrefix(values[0]);
    if (mode >= RECORD_DELAYS_AS_RECORDED && mode <= RECORD_DELAYS_NONE) d.mode = static_cast<uint8_t>(mode);
    // An empty value keeps the default pause instead of becoming 0; 70000 is cut to 65535.
    if (!values[1].empty()) d.fixedMs = static_cast<uint16_t>(std::clamp(ReadDecimalPrefix(values[1]), 0, 65535));
    d.includeInjected = ReadDecimalPrefix(values[2]) == 1;
    return d;
}

void AddRecordingDelays(ProfileTransaction& save, const RecordingDelays& delays) {
    // All three keys are written each time, even when a single choice changed.
    save.Set(SECTION, MODE_KEY, std::to_wstring(delays.mode));
    save.Set(SECTION, FIXED_KEY, std::to_wstring(delays.fixedMs));
    save.Set(SECTION, INJECTED_KEY, delays.includeInjected ? L"1" : L"0");
}

uint16_t ParseFixedDelay(const std::wstring& text) {
    // wcstol yields 0 when there are no digits, so an empty box means no pause; "250 ms" gives
    // 250, "-5" gives 0 and "70000" gives 65535.
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    return static_cast<uint16_t>(std::clamp<long>(value, 0, 65535));
}

void LoadRecordingDelays(Program& program) {
    // Without a file port the editing state keeps the values it already has.
    if (!program.ports.files) return;
    const RecordingDelays d = ReadRecordingDelays(*program.ports.files, program.paths.configPath);
    program.editing.recordDelayMode = d.mode;
    program.editing.recordFixedDelayMs = d.fixedMs;
    program.editing.recordInjected = d.includeInjected ? 1 : 0;
}

namespace {

RecordingDelays ChoicesOf(const EditingState& editing) {
    // Filled by position, so the order must match the members of RecordingDelays.
    return {editing.recordDelayMode.load(), editing.recordFixedDelayMs.load(), editing.recordInjected.load() != 0};
}

// The choices become the program's; handed to the saver thread when they changed.
bool Keep(Program& program, const RecordingDelays& before, const RecordingDelays& after) {
    EditingState& editing = program.editing;
    // The state is set before the save and is not rolled back, so the choice holds for this run
    // even when the save is refused.
    editing.recordDelayMode = after.mode;
    editing.recordFixedDelayMs = after.fixedMs;
    editing.recordInjected = after.includeInjected ? 1 : 0;
    if (after == before || !program.ports.files) return true;
    ProfileTransaction save(*program.ports.files, program.paths.configPath);
    AddRecordingDelays(save, after);
    // Written by the saver thread, which tells a refusal.
    return SubmitSave(program, std::move(save)) != SaveOutcome::Refused;
}

}  // namespace

bool ChooseRecordingDelays(Program& program, uint8_t mode, const std::optional<std::wstring>& fixedText) {
    const RecordingDelays before = ChoicesOf(program.editing);
    RecordingDelays after = before;
    // A mode out of range leaves the current one in place, as a missing text does for the pause.
    if (mode <= RECORD_DELAYS_NONE) after.mode = mode;
    if (fixedText) after.fixedMs = ParseFixedDelay(*fixedText);
    return Keep(program, before, after);
}

bool ChooseRecordInjected(Program& program, bool include) {
    const RecordingDelays before = ChoicesOf(program.editing);
    RecordingDelays after = before;
    // StartRecording copies this choice, so a change made during a recording counts from the next
    // one.
    after.includeInjected = include;
    return Keep(program, before, after);
}

}  // namespace kdx
