// What the main window shows and what the pointer is over; shared with the
// preview and prompt-blink threads, so every field is an atomic word.
#pragma once

#include <atomic>
#include <cstdint>

namespace kdx {

constexpr uint8_t PAGE_MAIN = 0;
constexpr uint8_t PAGE_ADVANCED = 1;
constexpr uint8_t PAGE_LIGHTING = 2;
constexpr int32_t HOVER_NONE = 255;

struct PageState {
    std::atomic<uint8_t> page{PAGE_MAIN};
    std::atomic<int32_t> mainHover{HOVER_NONE};
    std::atomic<int32_t> colorHover{HOVER_NONE};
    std::atomic<int32_t> advancedHover{HOVER_NONE};
    std::atomic<int32_t> lastMainHover{HOVER_NONE};
    std::atomic<int32_t> lastColorHover{HOVER_NONE};
    std::atomic<int32_t> lastAdvancedHover{HOVER_NONE};
    std::atomic<uint8_t> buttonDown{0};
    std::atomic<int32_t> previewColour{0};
    std::atomic<uint8_t> previewDark{0};
    std::atomic<uint8_t> previewRunning{0};
    // The window is hidden (to the tray, or started so) or minimised: nothing
    // on it is animated, and the threads that would animate it end.
    std::atomic<uint8_t> windowHidden{0};
};

// The function menus' state (user-interface thread only, except the flags).
struct FunctionMenuState {
    int32_t menuSlot = 0;
    int32_t menuX = 0, menuY = 0;
    std::atomic<uint8_t> functionMenuOpen{0};
    std::atomic<uint8_t> closeMenuRequest{0};
    int32_t menuHover = HOVER_NONE;
    int32_t lastMenuHover = HOVER_NONE;
    uint8_t menuPressed = 0;
    uint8_t subMenuOpen = 0;
    int32_t subItemCount = 0;
    int32_t lastSubHover = HOVER_NONE;
};

// Keyboard focus of the main window (user-interface thread only). The focus
// is one interactive area, named by its table and index; the ring is drawn
// only once the keyboard has been used to navigate.
enum class AreaTable : uint8_t { None, Main, Color, Advanced, Slider, Control };
struct AreaRef {
    AreaTable table = AreaTable::None;
    int32_t index = 0;
    bool operator==(const AreaRef& o) const { return table == o.table && (table == AreaTable::None || index == o.index); }
    bool operator!=(const AreaRef& o) const { return !(*this == o); }
};
struct KeyboardFocus {
    AreaRef focus;
    bool cues = false;           // the ring shows
    bool spaceDown = false;      // a Space press waits for its release
    AreaRef pressed;             // the area a key pressed, until its release
    int32_t savedMainHover = HOVER_NONE, savedColorHover = HOVER_NONE, savedAdvancedHover = HOVER_NONE;
};

}  // namespace kdx
