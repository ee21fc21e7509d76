// The one configuration record: the profile being edited, what the mouse was
// last given, and the state of the host-side function driver.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

namespace kdx {

constexpr int BUTTON_COUNT = 8;
constexpr int DPI_LEVEL_COUNT = 4;
constexpr int DPI_CODE_COUNT = 5;
constexpr int PROFILE_COUNT = 5;

// Function codes stored per button (keyFunction). Only the named ones have
// behaviour of their own; the full mapping lives in the function table.
constexpr int32_t FN_NONE = 0;
constexpr int32_t FN_LEFT_CLICK = 1;
constexpr int32_t FN_DPI_CYCLE = 6;
constexpr int32_t FN_DPI_UP = 17;
constexpr int32_t FN_DPI_DOWN = 18;
constexpr int32_t FN_COLOR_PICK = 19;
constexpr int32_t FN_COLOR_PICK_REPLACEMENT = 12;
constexpr int32_t FN_MUTE = 26;
constexpr int32_t FN_COPY = 31;
constexpr int32_t FN_PASTE = 32;
constexpr int32_t FN_SELECT_ALL = 33;
constexpr int32_t FN_UNDO = 34;
constexpr int32_t FN_CLOSE_WINDOW = 35;
constexpr int32_t FN_MY_COMPUTER = 36;
constexpr int32_t FN_LOCK = 37;
constexpr int32_t FN_CALCULATOR = 38;
constexpr int32_t FN_COMMAND_PROMPT = 39;
constexpr int32_t FN_NEXT_PROFILE = 40;
constexpr int32_t FN_MACRO_BASE = 41;
constexpr int32_t FN_MACRO_LAST = 52;
constexpr int32_t FUNCTION_NAME_COUNT = 55;  // labels 0..54

constexpr uint8_t DEVICE_FN_SOFTWARE = 31;

// dpiAction values, derived from keyFunction by every push.
constexpr int32_t DPI_ACTION_NONE = 0;
constexpr int32_t DPI_ACTION_UP = 1;
constexpr int32_t DPI_ACTION_DOWN = -1;
constexpr int32_t DPI_ACTION_CYCLE = 2;

// What a push does for one stored code.
struct FunctionInfo {
    bool sendsReport;       // false: the button gets no report at all
    uint8_t deviceFunction; // byte 3 of the button report
    int32_t dpiAction;      // DPI_ACTION_*
    bool hostSide;          // deviceFunction == DEVICE_FN_SOFTWARE
};

// The one authority on function codes. Codes with no device function of
// their own (7..10, 20, above 52, negative) send no button report: the mouse
// keeps whatever that button did before, which is the predictable choice for a
// value that can only come from a hand-edited file. Code 19 is rewritten to 12
// before this is asked (the push does it); asked directly it answers like 12.
FunctionInfo FunctionInfoOf(int32_t code);
inline bool IsHostSide(int32_t code) { return FunctionInfoOf(code).hostSide; }

// The mouse's own ids of buttons 1..8 (index 0 = button 1).
constexpr std::array<uint8_t, BUTTON_COUNT> physicalButtonId = {1, 2, 3, 5, 4, 6, 9, 7};
// Factory codes of buttons 1..8.
constexpr std::array<int32_t, BUTTON_COUNT> defaultKeyFunction = {1, 2, 3, 5, 4, 6, 13, 11};

// Label of a DpiCode as the window shows it. Codes outside 0..4 show "1200".
std::string_view DpiCodeLabel(int code);

struct ProfileSettings {
    int32_t keyFunction[BUTTON_COUNT] = {};
    int32_t dpiLevel = 0;
    int32_t wheelStatus = 0;
    uint8_t dpiSet[DPI_LEVEL_COUNT] = {};
    uint8_t dpiSetEnabled[DPI_LEVEL_COUNT] = {};
    uint8_t ledStatus = 0;
};
bool operator==(const ProfileSettings& a, const ProfileSettings& b);

// Activation of the host-side function driver. Written by the push, the
// listener and the prompt-blink thread, read by paint: plain atomics.
struct DriverActivation {
    std::atomic<uint8_t> driverActive{1};
    std::atomic<int32_t> activationButton{0};
    std::atomic<uint8_t> promptBlinkOn{0};
    std::atomic<uint8_t> blinkThreadStarted{0};
    std::atomic<uint8_t> blinkThreadRunning{0};
};

// Fields other than the activation flags are guarded by Program::lock.
struct ConfigModel {
    std::atomic<int32_t> currentProfile{0};
    ProfileSettings settings;
    uint8_t appliedDpiSet[DPI_LEVEL_COUNT] = {};
    uint8_t appliedLed = 0;
    int32_t dpiAction[BUTTON_COUNT] = {};
    int32_t dpiSliderArea[DPI_LEVEL_COUNT] = {};
    DriverActivation activation;
};

// Factory profile 1: default codes, level 0, wheel 0, DPI codes 1,2,4,0, all
// levels enabled, lighting mode 0.
ProfileSettings FactoryProfile1();

// Slider area of a level: 45 + 5 * level + code.
inline int32_t SliderAreaOf(int level, uint8_t code) { return 45 + 5 * level + code; }

// Main-window invariant helpers (the model itself does not enforce them).
int CountButtonsWithCode(const ProfileSettings& s, int32_t code);

// Index safe for a table of `size` entries, or -1.
inline int SafeIndex(int64_t value, int size) { return value >= 0 && value < size ? static_cast<int>(value) : -1; }

}  // namespace kdx
