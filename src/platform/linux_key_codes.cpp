#include "platform/linux_key_codes.h"

namespace kdx {

namespace {

// By meaning, not by position: the Linux code is the key that produces what
// the virtual key names on a US layout. Virtual keys left out have no
// counterpart on Linux (JUNJA, FINAL, ACCEPT, MODECHANGE, EXECUTE) or no name
// in the program.
constexpr LinuxKeyMapping kTable[] = {
    {0x08, 14},   // BACK: KEY_BACKSPACE
    {0x09, 15},   // TAB
    {0x0C, 355},  // CLEAR: KEY_CLEAR
    {0x0D, 28},   // RETURN: KEY_ENTER
    {0x10, 42},   // SHIFT: KEY_LEFTSHIFT
    {0x11, 29},   // CONTROL: KEY_LEFTCTRL
    {0x12, 56},   // MENU: KEY_LEFTALT
    {0x13, 119},  // PAUSE
    {0x14, 58},   // CAPITAL: KEY_CAPSLOCK
    {0x15, 93},   // KANA: KEY_KATAKANAHIRAGANA
    {0x19, 123},  // HANJA
    {0x1B, 1},    // ESCAPE: KEY_ESC
    {0x1C, 92},   // CONVERT: KEY_HENKAN
    {0x1D, 94},   // NONCONVERT: KEY_MUHENKAN
    {0x20, 57},   // SPACE
    {0x21, 104},  // PRIOR: KEY_PAGEUP
    {0x22, 109},  // NEXT: KEY_PAGEDOWN
    {0x23, 107},  // END
    {0x24, 102},  // HOME
    {0x25, 105},  // LEFT
    {0x26, 103},  // UP
    {0x27, 106},  // RIGHT
    {0x28, 108},  // DOWN
    {0x29, 353},  // SELECT
    {0x2A, 210},  // PRINT
    {0x2C, 99},   // SNAPSHOT: KEY_SYSRQ (Print Screen)
    {0x2D, 110},  // INSERT
    {0x2E, 111},  // DELETE
    {0x2F, 138},  // HELP
    {0x30, 11},   // 0
    {0x31, 2},    // 1
    {0x32, 3},
    {0x33, 4},
    {0x34, 5},
    {0x35, 6},
    {0x36, 7},
    {0x37, 8},
    {0x38, 9},
    {0x39, 10},   // 9
    {0x41, 30},   // A
    {0x42, 48},   // B
    {0x43, 46},   // C
    {0x44, 32},   // D
    {0x45, 18},   // E
    {0x46, 33},   // F
    {0x47, 34},   // G
    {0x48, 35},   // H
    {0x49, 23},   // I
    {0x4A, 36},   // J
    {0x4B, 37},   // K
    {0x4C, 38},   // L
    {0x4D, 50},   // M
    {0x4E, 49},   // N
    {0x4F, 24},   // O
    {0x50, 25},   // P
    {0x51, 16},   // Q
    {0x52, 19},   // R
    {0x53, 31},   // S
    {0x54, 20},   // T
    {0x55, 22},   // U
    {0x56, 47},   // V
    {0x57, 17},   // W
    {0x58, 45},   // X
    {0x59, 21},   // Y
    {0x5A, 44},   // Z
    {0x5B, 125},  // LWIN: KEY_LEFTMETA
    {0x5C, 126},  // RWIN: KEY_RIGHTMETA
    {0x5D, 127},  // APPS: KEY_COMPOSE (the menu key)
    {0x5F, 142},  // SLEEP
    {0x60, 82},   // NUMPAD0: KEY_KP0
    {0x61, 79},   // NUMPAD1
    {0x62, 80},
    {0x63, 81},
    {0x64, 75},
    {0x65, 76},
    {0x66, 77},
    {0x67, 71},
    {0x68, 72},
    {0x69, 73},   // NUMPAD9
    {0x6A, 55},   // MULTIPLY: KEY_KPASTERISK
    {0x6B, 78},   // ADD: KEY_KPPLUS
    {0x6C, 121},  // SEPARATOR: KEY_KPCOMMA
    {0x6D, 74},   // SUBTRACT: KEY_KPMINUS
    {0x6E, 83},   // DECIMAL: KEY_KPDOT
    {0x6F, 98},   // DIVIDE: KEY_KPSLASH
    {0x70, 59},   // F1
    {0x71, 60},
    {0x72, 61},
    {0x73, 62},
    {0x74, 63},
    {0x75, 64},
    {0x76, 65},
    {0x77, 66},
    {0x78, 67},
    {0x79, 68},   // F10
    {0x7A, 87},   // F11
    {0x7B, 88},   // F12
    {0x7C, 183},  // F13
    {0x7D, 184},
    {0x7E, 185},
    {0x7F, 186},
    {0x80, 187},
    {0x81, 188},
    {0x82, 189},
    {0x83, 190},
    {0x84, 191},
    {0x85, 192},
    {0x86, 193},
    {0x87, 194},  // F24
    {0x90, 69},   // NUMLOCK
    {0x91, 70},   // SCROLL: KEY_SCROLLLOCK
    {0xA0, 42},   // LSHIFT
    {0xA1, 54},   // RSHIFT
    {0xA2, 29},   // LCONTROL
    {0xA3, 97},   // RCONTROL
    {0xA4, 56},   // LMENU: KEY_LEFTALT
    {0xA5, 100},  // RMENU: KEY_RIGHTALT
    {0xAD, LINUX_KEY_MUTE},  // volume mute (the mute function)
    {0xAE, 114},  // volume down
    {0xAF, 115},  // volume up
    {0xB0, 163},  // next track: KEY_NEXTSONG
    {0xB1, 165},  // previous track: KEY_PREVIOUSSONG
    {0xB2, 166},  // stop: KEY_STOPCD
    {0xB3, 164},  // play/pause
    {0xBA, 39},   // ";:" KEY_SEMICOLON
    {0xBB, 13},   // "+" KEY_EQUAL (the = + key)
    {0xBC, 51},   // "," KEY_COMMA
    {0xBD, 12},   // "-" KEY_MINUS
    {0xBE, 52},   // "." KEY_DOT
    {0xBF, 53},   // "/?" KEY_SLASH
    {0xC0, 41},   // "`~" KEY_GRAVE
    {0xDB, 26},   // "[{" KEY_LEFTBRACE
    {0xDC, 43},   // "\|" KEY_BACKSLASH
    {0xDD, 27},   // "]}" KEY_RIGHTBRACE
    {0xDE, 40},   // "'" KEY_APOSTROPHE
    {0xF0, LINUX_BTN_LEFT},
    {0xF1, LINUX_BTN_RIGHT},
    {0xF2, LINUX_BTN_MIDDLE},
};

}  // namespace

const LinuxKeyMapping* LinuxKeyTable(size_t& count) {
    count = sizeof kTable / sizeof kTable[0];
    return kTable;
}

uint16_t LinuxKeyCodeOf(uint8_t virtualKey) {
    for (const LinuxKeyMapping& m : kTable)
        if (m.virtualKey == virtualKey) return m.code;
    return 0;
}

}  // namespace kdx
