// What one frame of the main window shows, decided without any drawing: the
// area copies from the page images in drawing order, then the texts. The
// window layer only executes the plan.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/language.h"
#include "config/config_model.h"
#include "macro/macro_model.h"
#include "ui/skin/skin_tables.h"

namespace kdx {

struct Program;

// Page images: the canvas and the hover and pressed looks of the page shown,
// the slider knob and the two lighting-preview pictures.
enum class FrameImage : uint8_t { Normal, Over, Down, Knob, PreviewBlue, PreviewGray };

struct PageImageNames {
    const wchar_t* normal;
    const wchar_t* over;
    const wchar_t* down;
};
PageImageNames PageImagesOf(uint8_t page);
inline const wchar_t* const KNOB_IMAGE = L"dpi_slider.jpg";
inline const wchar_t* const PREVIEW_BLUE_IMAGE = L"color_over_blue.jpg";
inline const wchar_t* const PREVIEW_GRAY_IMAGE = L"color_normal_gray.jpg";
inline const wchar_t* const MAIN_MASK_IMAGE = L"main_mask.jpg";

// Copies `width` x `height` pixels at (sourceX, sourceY) of `image` to
// (destX, destY) of the canvas.
struct AreaCopy {
    FrameImage image = FrameImage::Normal;
    int32_t sourceX = 0, sourceY = 0, width = 0, height = 0;
    int32_t destX = 0, destY = 0;
    bool operator==(const AreaCopy& o) const {
        return image == o.image && sourceX == o.sourceX && sourceY == o.sourceY && width == o.width &&
               height == o.height && destX == o.destX && destY == o.destY;
    }
};

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};
constexpr Colour TEXT_WHITE{255, 255, 255};
constexpr Colour TEXT_YELLOW{255, 255, 0};
constexpr Colour TEXT_RED{255, 0, 0};

// Centred in the area, or at the area's x + 5 and centred vertically.
enum class TextAlign : uint8_t { Centred, LeftInset };
constexpr int32_t TEXT_LEFT_INSET = 5;
// The one font of the window: the language's face and size ("宋体" at 10
// points in English).
enum class FrameFont : uint8_t { Song10 };

struct FrameText {
    std::wstring text;
    SkinButton area;  // caption unused
    TextAlign align = TextAlign::Centred;
    Colour colour = TEXT_WHITE;
    FrameFont font = FrameFont::Song10;
};

struct TextOrigin {
    int32_t x = 0, y = 0;
};
// Where a text of the measured size starts; integer halves truncate toward zero.
TextOrigin PlaceText(const FrameText& text, int32_t textWidth, int32_t textHeight);

// The keyboard focus ring: drawn last, in the skin's accent colour (this one
// when the skin names none), only once the keyboard has been used to navigate.
constexpr Colour FOCUS_RING_COLOUR{0x00, 0xE5, 0xFF};
constexpr int32_t FOCUS_RING_WIDTH = 2;  // at 100 %; it grows with the display's scale

struct FramePlan {
    uint8_t page = 0;
    std::vector<AreaCopy> copies;
    std::vector<FrameText> texts;
    std::optional<Rect> focusRing;  // outline drawn inside this rectangle
    int32_t focusRingWidth = FOCUS_RING_WIDTH;
    Colour focusRingColour = FOCUS_RING_COLOUR;
};

// Everything a frame depends on, copied at one moment so that composing needs
// no lock. The skin tables are constant after start-up and only referenced.
struct FrameSnapshot {
    const SkinTables* skin = nullptr;
    uint8_t page = 0;
    int32_t mainHover = 255, colorHover = 255, advancedHover = 255;
    bool buttonDown = false;

    int32_t currentProfile = 0;
    ProfileSettings settings;
    std::array<uint8_t, DPI_LEVEL_COUNT> appliedDpiSet{};
    std::array<int32_t, DPI_LEVEL_COUNT> dpiSliderArea{};

    bool mouseConnected = true;
    bool driverActive = true;
    int32_t activationButton = 0;
    bool promptBlinkOn = false;

    bool isRecording = false;
    int32_t downEventCount = 0, upEventCount = 0;
    int32_t macroCount = 0;
    std::array<std::wstring, MAX_MACROS> macroNames;
    bool currentMacroRepeats = false;       // repeatMode 1
    bool currentMacroUntilStopped = false;  // repeatMode 2
    uint8_t recordDelayMode = 0;            // RECORD_DELAYS_*
    bool recordInjected = false;            // keys sent by programs recorded too
    bool hookPutBack = false;               // the recorder's note while recording

    int32_t previewColour = 0;
    bool previewDark = false;

    std::optional<Rect> focusRing;
    // The texts the frame draws; none: English.
    std::shared_ptr<const Language> language;
};

// Takes Program::lock for the model and macro fields.
FrameSnapshot TakeFrameSnapshot(Program& program);

// The frame of the page shown. Values only a hand-edited store can hold are
// drawn as follows: an active DPI level outside 0..3 shows no active-level mark
// and an empty resolution label; a slider area that is not one of its level's
// five stops shows no knob for that level; a lighting mode above 3 shows no
// mode pressed; an activation button outside 1..8 shows no activation mark
// (the status line still prints the number), and none while the mouse is not
// connected (the status line says so instead); a function code above 54 or
// below 0 shows an empty slot; a macro code (41 and up) naming no existing
// macro shows the function label of its code.
FramePlan ComposeFrame(const FrameSnapshot& snapshot);

// The status line text while the mouse is connected.
std::wstring StatusLineText(bool driverActive, int32_t activationButton, bool promptBlinkOn,
                            const Language& language = BuiltInEnglish());
// The status line while the mouse is not connected (whatever the activation),
// and the tray icon's tip in either case.
inline const std::wstring STATUS_NOT_CONNECTED = EnglishText(TextId::StatusNotConnected);
std::wstring TrayTipText(bool connected, const Language& language = BuiltInEnglish());

inline constexpr int MAIN_PAGE_TEXT_COUNT = 37;
// The strip's 17 texts and one for each advanced area.
inline constexpr int ADVANCED_PAGE_TEXT_COUNT = 17 + ADVANCED_BUTTON_COUNT;
inline constexpr int LIGHTING_PAGE_TEXT_COUNT = 28;

}  // namespace kdx
