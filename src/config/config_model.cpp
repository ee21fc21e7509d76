#include "config/config_model.h"

#include <cstring>

namespace kdx {

namespace {

struct CodeRange {
    int32_t first;
    int32_t last;
    int32_t deviceOffset;  // device function = code - offset, or -1 for software
    int32_t dpiAction;
};

constexpr int32_t SOFTWARE = -1;

// Rows are tried in order; the first range holding the code decides.
constexpr CodeRange kCodeTable[] = {
    {0, 5, 0, DPI_ACTION_NONE},
    {FN_DPI_CYCLE, FN_DPI_CYCLE, SOFTWARE, DPI_ACTION_CYCLE},
    {11, 16, 4, DPI_ACTION_NONE},
    {FN_DPI_UP, FN_DPI_UP, SOFTWARE, DPI_ACTION_UP},
    {FN_DPI_DOWN, FN_DPI_DOWN, SOFTWARE, DPI_ACTION_DOWN},
    {FN_COLOR_PICK, FN_COLOR_PICK, 11, DPI_ACTION_NONE},  // as its replacement, 12 (device 8)
    {21, 25, 8, DPI_ACTION_NONE},
    {26, FN_MACRO_LAST, SOFTWARE, DPI_ACTION_NONE},
};

constexpr std::string_view kDpiLabels[DPI_CODE_COUNT] = {"3400", "1200", "1600", "2000", "2500"};

}  // namespace

FunctionInfo FunctionInfoOf(int32_t code) {
    for (const CodeRange& row : kCodeTable) {
        if (code < row.first || code > row.last) continue;
        if (row.deviceOffset == SOFTWARE) return {true, DEVICE_FN_SOFTWARE, row.dpiAction, true};
        return {true, static_cast<uint8_t>(code - row.deviceOffset), row.dpiAction, false};
    }
    return {false, 0, DPI_ACTION_NONE, false};
}

std::string_view DpiCodeLabel(int code) {
    const int i = SafeIndex(code, DPI_CODE_COUNT);
    return i < 0 ? kDpiLabels[1] : kDpiLabels[i];
}

bool operator==(const ProfileSettings& a, const ProfileSettings& b) {
    return std::memcmp(a.keyFunction, b.keyFunction, sizeof a.keyFunction) == 0 &&
           a.dpiLevel == b.dpiLevel && a.wheelStatus == b.wheelStatus &&
           std::memcmp(a.dpiSet, b.dpiSet, sizeof a.dpiSet) == 0 &&
           std::memcmp(a.dpiSetEnabled, b.dpiSetEnabled, sizeof a.dpiSetEnabled) == 0 &&
           a.ledStatus == b.ledStatus;
}

ProfileSettings FactoryProfile1() {
    ProfileSettings s;
    for (int b = 0; b < BUTTON_COUNT; ++b) s.keyFunction[b] = defaultKeyFunction[b];
    s.dpiLevel = 0;
    s.wheelStatus = 0;
    const uint8_t codes[DPI_LEVEL_COUNT] = {1, 2, 4, 0};
    for (int l = 0; l < DPI_LEVEL_COUNT; ++l) {
        s.dpiSet[l] = codes[l];
        s.dpiSetEnabled[l] = 1;
    }
    s.ledStatus = 0;
    return s;
}

int CountButtonsWithCode(const ProfileSettings& s, int32_t code) {
    int n = 0;
    for (int32_t c : s.keyFunction) n += c == code ? 1 : 0;
    return n;
}

}  // namespace kdx
