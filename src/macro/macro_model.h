// The macro table: up to 12 named, timed sequences of key and mouse-button
// presses and releases, and the byte image of one record as files store it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kdx {

constexpr int MAX_MACROS = 12;
constexpr int MACRO_NAME_UNITS = 20;  // UTF-16 code units, zero-terminated
constexpr int MAX_MACRO_EVENTS = 255;
constexpr int MACRO_RECORD_BYTES = 1064;
constexpr int MACRO_RECORD_DIGITS = 3 * MACRO_RECORD_BYTES;  // 3192

constexpr uint8_t VK_MOUSE_LEFT = 0xF0;
constexpr uint8_t VK_MOUSE_RIGHT = 0xF1;
constexpr uint8_t VK_MOUSE_MIDDLE = 0xF2;
constexpr uint8_t ACTION_DOWN = 1;
constexpr uint8_t ACTION_UP = 2;

// Repeat modes: once, repeatCount times (any value but 0 and 2 too), and
// until its button is pressed again (an older reader plays it repeatCount times).
constexpr uint8_t REPEAT_ONCE = 0;
constexpr uint8_t REPEAT_TIMES = 1;
constexpr uint8_t REPEAT_UNTIL_STOPPED = 2;

// A name holds no control character: C0 (U+0000..U+001F), DEL and C1
// (U+007F..U+009F). Files written before this rule may still hold them.
constexpr bool IsNameControlCharacter(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool HoldsControlCharacter(const std::wstring& text);

struct MacroEvent {
    uint8_t virtualKey = 0;
    uint8_t action = 0;
    uint16_t delayMs = 0;
};

struct MacroRecord {
    std::array<uint16_t, MACRO_NAME_UNITS> name{};
    uint8_t repeatMode = 0;
    uint16_t repeatCount = 0;
    uint8_t eventCount = 0;
    std::array<MacroEvent, MAX_MACRO_EVENTS> events{};
    // Not part of the record's bytes: each pause of a playback is varied at
    // random by up to this many milliseconds either way. Macro files keep it
    // under a key of its own beside the record.
    uint16_t variationMs = 0;

    // The name up to its terminating zero (all 20 units when there is none).
    std::wstring Name() const;
    // Stores at most 19 units and the terminating zero; the rest of the field is zeroed.
    void SetName(const std::wstring& text);
};

using MacroBytes = std::array<uint8_t, MACRO_RECORD_BYTES>;

// Byte layout of a record in a file: name UTF-16LE (0..39), repeatMode (40),
// repeatCount LE (41..42), eventCount (43), then per event k at 44 + 4k:
// virtualKey, action, delayMs LE.
MacroBytes EncodeMacroBytes(const MacroRecord& record);
MacroRecord DecodeMacroBytes(const MacroBytes& bytes);

struct MacroTable {
    int16_t macroCount = 0;
    std::array<MacroRecord, MAX_MACROS> macros{};
    int32_t currentMacro = 0;
};

}  // namespace kdx
