// The delay choice of the recorder (as recorded, a fixed pause, none), and
// whether it records keys sent by programs, remembered between recordings and
// program runs in config.ini, section [MacroRecording]: Delays=0|1|2,
// FixedDelayMs=N and IncludeInjected=0|1. Without them a recording takes the
// pauses as measured and leaves out keys sent by programs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "macro/editing_state.h"

namespace kdx {

class ProfileTransaction;

struct Program;

inline const std::wstring RECORDING_DELAYS_SECTION = L"MacroRecording";
inline const std::wstring RECORDING_DELAYS_MODE_KEY = L"Delays";
inline const std::wstring RECORDING_DELAYS_FIXED_KEY = L"FixedDelayMs";
inline const std::wstring RECORDING_DELAYS_INJECTED_KEY = L"IncludeInjected";
class ProfileFilePort;

struct RecordingDelays {
    uint8_t mode = RECORD_DELAYS_AS_RECORDED;
    uint16_t fixedMs = RECORD_FIXED_DELAY_DEFAULT_MS;
    bool includeInjected = false;
    bool operator==(const RecordingDelays& o) const {
        return mode == o.mode && fixedMs == o.fixedMs && includeInjected == o.includeInjected;
    }
};

// The pauses stored when event n > 0 is recorded `measuredMs` after the one
// before: the pause after the previous event and the preset after the new
// one (replaced when the next comes).
struct RecordedPauses {
    uint16_t previous = 0;
    uint16_t preset = 0;
};
RecordedPauses PausesFor(const RecordingDelays& delays, uint32_t measuredMs);

// A mode outside 0..2 reads as "as recorded"; the pause is kept to 0..65535;
// any IncludeInjected but 1 leaves the keys out.
RecordingDelays ReadRecordingDelays(ProfileFilePort& files, const std::wstring& configPath);
// The same; nothing when config.ini is there and could not be read.
std::optional<RecordingDelays> TryReadRecordingDelays(ProfileFilePort& files, const std::wstring& configPath);
// Its keys, to be saved with the other writes of a transaction.
void AddRecordingDelays(ProfileTransaction& save, const RecordingDelays& delays);

// The fixed pause typed in its box: blanks, sign and digits as the repeat
// count is read, kept to 0..65535.
uint16_t ParseFixedDelay(const std::wstring& text);

// Into program.editing at start-up.
void LoadRecordingDelays(Program& program);
// The choice and the box's pause (when there is a box) become the program's;
// handed to the saver thread when they changed. False when the save was
// refused here (where no saver thread runs); the saver thread tells its own.
bool ChooseRecordingDelays(Program& program, uint8_t mode, const std::optional<std::wstring>& fixedText);
// Keys sent by programs recorded (true) or left out, saved the same way.
bool ChooseRecordInjected(Program& program, bool include);

}  // namespace kdx
