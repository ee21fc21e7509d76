// Recorder and event-list editing state, touched on the user-interface thread
// (isRecording is also read by paint).
#pragma once

#include <atomic>
#include <cstdint>

namespace kdx {

constexpr int RECORD_EVENT_LIMIT = 216;
constexpr int RECORD_DOWN_LIMIT = 108;
constexpr int HELD_KEY_CAPACITY = 9;

// The pauses a recording takes between events: as measured, one fixed
// pause, or none.
constexpr uint8_t RECORD_DELAYS_AS_RECORDED = 0;
constexpr uint8_t RECORD_DELAYS_FIXED = 1;
constexpr uint8_t RECORD_DELAYS_NONE = 2;
constexpr uint16_t RECORD_FIXED_DELAY_DEFAULT_MS = 30;

struct RecorderState {
    int32_t recordMacroIndex = 0;
    int32_t recordedCount = 0;
    uint32_t lastMessage = 0;
    uint32_t lastKey = 0;
    int32_t lastEventTimeMs = 0;
    uint8_t heldKeys[HELD_KEY_CAPACITY] = {};
    int32_t heldCount = 0;
    // The delay choice as it was when this recording started.
    uint8_t delayMode = RECORD_DELAYS_AS_RECORDED;
    uint16_t fixedDelayMs = RECORD_FIXED_DELAY_DEFAULT_MS;
    // Whether keys sent by programs are recorded, as chosen at the start.
    bool includeInjected = false;
};

// What the status line adds while recording.
constexpr uint8_t RECORDER_NOTE_NONE = 0;
constexpr uint8_t RECORDER_NOTE_HOOK_PUT_BACK = 1;

struct EditingState {
    std::atomic<uint8_t> isRecording{0};
    std::atomic<int32_t> downEventCount{0};
    std::atomic<int32_t> upEventCount{0};
    int32_t currentEventLine = 0;
    int32_t editMacroIndex = 0;
    int32_t editEventIndex = 0;
    int32_t menuLineCount = 0;
    RecorderState recorder;
    // The delay choice for recordings (paint reads the mode).
    std::atomic<uint8_t> recordDelayMode{RECORD_DELAYS_AS_RECORDED};
    std::atomic<uint16_t> recordFixedDelayMs{RECORD_FIXED_DELAY_DEFAULT_MS};
    // Record keys sent by programs too (paint reads it); off unless chosen.
    std::atomic<uint8_t> recordInjected{0};
    // RECORDER_NOTE_*, set during a recording and cleared by the next start.
    std::atomic<uint8_t> recorderNote{RECORDER_NOTE_NONE};
};

}  // namespace kdx
