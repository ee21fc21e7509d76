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

}  // namespace kdx
