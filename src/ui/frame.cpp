/*
 * Turns program state into a drawing plan in two steps. TakeFrameSnapshot copies the state it
 * needs, partly under the program lock, and ComposeFrame then works from that copy alone.
 * ComposeFrame appends area copies for the hover look, the state of the page shown and the shared
 * strip, in that order, so a later copy covers an earlier one at the same place. The texts, which
 * go in a list of their own, follow the same entry numbering: 0 to 16 are the strip on every page,
 * and higher numbers belong to the page shown. Out-of-range state values mostly lead to a missing
 * mark or an empty label.
 */
#include "ui/frame.h"

#include <mutex>

#include "base/program.h"
#include "ui/access_tree.h"
#include "ui/skin/skin_scale.h"

namespace kdx {

namespace {

constexpr int STRIP_COUNT = 17;
constexpr int STATUS_ENTRY = 1;
constexpr int PROFILE_ENTRY_OFFSET = 3;  // profile p at entry p + 3
constexpr int TAB_ENTRY_BASE = 9;        // tab of page p at entry 9 + p
constexpr int SLOT_ENTRY_BASE = 16;      // button b at entry b + 16
constexpr int FIRST_SLOT_TEXT = 17, LAST_SLOT_TEXT = 24;
constexpr int DPI_ENABLE_ENTRY = 27;
constexpr int WHEEL_ENTRY = 32;
constexpr int FIRST_STOP_ENTRY = 45;
constexpr int ACTIVE_LEVEL_ENTRY = 65;
constexpr int ACTIVATION_ENTRY_BASE = 68;  // button b at entry 68 + b
constexpr int KNOB_OFFSET_X = 7;
constexpr int RECORD_ENTRY = 4, REPEAT_ENTRY = 6, DOWN_COUNTER_ENTRY = 10, UP_COUNTER_ENTRY = 11;
constexpr int UNTIL_STOPPED_ENTRY = 14, FIRST_DELAYS_ENTRY = 15, DELAY_CHOICES = 3, INJECTED_ENTRY = 22;
constexpr int RESOLUTION_ENTRY = 9, PREVIEW_ENTRY = 11;
constexpr int LIGHTING_MODE_COUNT = 4;
constexpr int PREVIEW_BLUE = 0, PREVIEW_RED = 2, PREVIEW_PURPLE = 3;

bool IsPage(uint8_t page, uint8_t which) { return page == which; }

// Appends to a plan it only references, so the plan must outlive the builder. The order of the
// calls is the drawing order.
class PlanBuilder {
public:
    explicit PlanBuilder(FramePlan& plan) : m_plan(plan) {}

    // The area of `entry` copied from `image` at the same place.
    template <size_t N>
    void Area(FrameImage image, const std::array<SkinButton, N>& table, int64_t entry) {
        // An entry outside the table adds no copy, so callers may pass an unchecked hover or state
        // value. A sum that lands on another valid entry is not caught here, so callers must check
        // the value before adding a base to it.
        const int i = SafeIndex(entry, static_cast<int>(N));
        if (i < 0) return;
        const SkinButton& b = table[i];
        // Source and destination are the same place, so the page's images must share one layout.
        m_plan.copies.push_back(AreaCopy{image, b.x, b.y, b.width, b.height, b.x, b.y});
    }
    void Copy(const AreaCopy& copy) { m_plan.copies.push_back(copy); }

    void Text(std::wstring text, const SkinButton& area, TextAlign align, Colour colour) {
        m_plan.texts.push_back(FrameText{std::move(text), area, align, colour, FrameFont::Song10});
    }

private:
    FramePlan& m_plan;
};

// Draws the hovered area from the over image, or from the down image while the button is held. It
// runs before the overlays, so a state mark on the same area replaces the hover look.
template <size_t N>
void HoverLook(PlanBuilder& out, const std::array<SkinButton, N>& table, int32_t hover, bool buttonDown) {
    if (hover == HOVER_NONE) return;
    out.Area(buttonDown ? FrameImage::Down : FrameImage::Over, table, hover);
}

void MainOverlay(PlanBuilder& out, const FrameSnapshot& s) {
    const auto& buttons = s.skin->mainButtons;
    const ProfileSettings& p = s.settings;
    // The level is checked before the base is added because a bad one could still hit a valid
    // entry: level 4 would give 65 + 4 = 69, the activation mark of button 1.
    if (SafeIndex(p.dpiLevel, DPI_LEVEL_COUNT) >= 0) out.Area(FrameImage::Down, buttons, ACTIVE_LEVEL_ENTRY + p.dpiLevel);

    for (int level = 0; level < DPI_LEVEL_COUNT; ++level) {
        // Only one of the level's own five stops can carry its knob.
        const int32_t stop = s.dpiSliderArea[level] - (FIRST_STOP_ENTRY + DPI_CODE_COUNT * level);
        // With five stops per level, level 1 owns entries 50 to 54. Its slider area 52 gives stop
        // 2 and draws a knob; area 56 gives 6 and draws none.
        if (SafeIndex(stop, DPI_CODE_COUNT) >= 0) {
            const SkinButton& r = buttons[s.dpiSliderArea[level]];
            // The knob is cut from the top-left corner of its own image at the stop's size, and
            // lands 7 pixels right of the stop.
            out.Copy(AreaCopy{FrameImage::Knob, 0, 0, r.width, r.height, r.x + KNOB_OFFSET_X, r.y});
        }
        if (p.dpiSetEnabled[level] == 1) out.Area(FrameImage::Down, buttons, DPI_ENABLE_ENTRY + level);
    }

    // One of the two wheel areas is always marked: entry 32 for status 0, entry 33 for any other
    // value.
    out.Area(FrameImage::Down, buttons, p.wheelStatus == 0 ? WHEEL_ENTRY : WHEEL_ENTRY + 1);

    // The mark shows only while a connected mouse still waits for activation, and it alternates
    // between the over and down looks as the prompt blinks. Button 1 is entry 69, button 8 entry
    // 76.
    if (s.mouseConnected && !s.driverActive && s.activationButton >= 1 && s.activationButton <= BUTTON_COUNT)
        out.Area(s.promptBlinkOn ? FrameImage::Over : FrameImage::Down, buttons,
                 ACTIVATION_ENTRY_BASE + s.activationButton);
}

void AdvancedOverlay(PlanBuilder& out, const FrameSnapshot& s) {
    if (s.isRecording) out.Area(FrameImage::Down, s.skin->advancedButtons, RECORD_ENTRY);
    if (s.currentMacroRepeats) out.Area(FrameImage::Down, s.skin->advancedButtons, REPEAT_ENTRY);
    if (s.currentMacroUntilStopped) out.Area(FrameImage::Down, s.skin->advancedButtons, UNTIL_STOPPED_ENTRY);
    // Delay modes 0 to 2 press entries 15 to 17. A larger value would run on into unrelated areas,
    // so it marks none.
    if (s.recordDelayMode < DELAY_CHOICES)
        out.Area(FrameImage::Down, s.skin->advancedButtons, FIRST_DELAYS_ENTRY + s.recordDelayMode);
    if (s.recordInjected) out.Area(FrameImage::Down, s.skin->advancedButtons, INJECTED_ENTRY);
}

void LightingOverlay(PlanBuilder& out, const FrameSnapshot& s) {
    const auto& buttons = s.skin->colorButtons;
    // The mode is itself the entry number. Without the limit, mode 4 would press an area that is
    // not a mode.
    if (s.settings.ledStatus < LIGHTING_MODE_COUNT) out.Area(FrameImage::Down, buttons, s.settings.ledStatus);
    // A dark preview wins over the colour, hence the early return.
    if (s.previewDark) {
        out.Area(FrameImage::PreviewGray, buttons, PREVIEW_ENTRY);
        return;
    }
    // The lighting page's own images double as preview pictures: its over image is the red one and
    // its down image the purple one. Only blue and gray need separate images.
    switch (s.previewColour) {
        case PREVIEW_BLUE: out.Area(FrameImage::PreviewBlue, buttons, PREVIEW_ENTRY); break;
        case PREVIEW_RED: out.Area(FrameImage::Over, buttons, PREVIEW_ENTRY); break;
        case PREVIEW_PURPLE: out.Area(FrameImage::Down, buttons, PREVIEW_ENTRY); break;
        default: break;  // pink: the canvas already shows it
    }
}

// Draws the strip on every page, giving each entry at most one look. The current profile comes
// first and stays pressed under the pointer; next comes hover, which replaces the pressed look of
// the open page's tab.
void CommonStrip(PlanBuilder& out, const FrameSnapshot& s) {
    const auto& buttons = s.skin->mainButtons;
    for (int i = 0; i < STRIP_COUNT; ++i) {
        if (i == s.currentProfile + PROFILE_ENTRY_OFFSET)
            out.Area(FrameImage::Down, buttons, i);
        else if (i == s.mainHover)
            out.Area(s.buttonDown ? FrameImage::Down : FrameImage::Over, buttons, i);
        else if (s.page <= PAGE_LIGHTING && i == TAB_ENTRY_BASE + s.page)
            out.Area(FrameImage::Down, buttons, i);
    }
}

// Macro codes start at 41, so 41 is the first macro. With three macros, 43 shows the third name,
// while 44 names no macro and falls through to the function label of that code.
std::wstring SlotLabel(const FrameSnapshot& s, int32_t code) {
    const auto& names = s.skin->functionNames;
    if (code >= FN_MACRO_BASE) {
        const int64_t macro = static_cast<int64_t>(code) - FN_MACRO_BASE;
        if (macro < s.macroCount && macro < MAX_MACROS) return s.macroNames[static_cast<size_t>(macro)];
    }
    const int i = SafeIndex(code, FUNCTION_LABEL_COUNT);
    return i < 0 ? std::wstring() : names[i];
}

// Reads the applied DPI set copied from the model, at the active level. The label is widened
// character by character, which suits plain ASCII only.
std::wstring ResolutionLabel(const FrameSnapshot& s) {
    const int level = SafeIndex(s.settings.dpiLevel, DPI_LEVEL_COUNT);
    if (level < 0) return std::wstring();
    const std::string_view label = DpiCodeLabel(s.appliedDpiSet[level]);
    return std::wstring(label.begin(), label.end());
}

void Texts(PlanBuilder& out, const FrameSnapshot& s) {
    const SkinTables& skin = *s.skin;
    const Language& language = s.language ? *s.language : BuiltInEnglish();
    // The main page's count is the default, so an unknown page value gets the main page's texts,
    // just as ComposeFrame gives it the main page's overlay.
    int count = MAIN_PAGE_TEXT_COUNT;
    if (IsPage(s.page, PAGE_ADVANCED)) count = ADVANCED_PAGE_TEXT_COUNT;
    if (IsPage(s.page, PAGE_LIGHTING)) count = LIGHTING_PAGE_TEXT_COUNT;

    for (int n = 0; n < count; ++n) {
        const Colour colour = n == STATUS_ENTRY ? TEXT_YELLOW : TEXT_WHITE;
        if (n < STRIP_COUNT) {
            const SkinButton& b = skin.mainButtons[n];
            // The status entry shows one message by priority: a missing mouse first, then the
            // recorder's note, then the activation state. Other strip entries show their caption.
            std::wstring text = n != STATUS_ENTRY ? b.caption
                                : !s.mouseConnected ? language[TextId::StatusNotConnected]
                                : s.hookPutBack     ? language[TextId::StatusHookPutBack]
                                                    : StatusLineText(s.driverActive, s.activationButton,
                                                                     s.promptBlinkOn, language);
            out.Text(std::move(text), b, TextAlign::Centred, colour);
        } else if (IsPage(s.page, PAGE_ADVANCED)) {
            // Text numbers go on after the strip, so text 17 is entry 0 of the page's own table.
            const int e = n - STRIP_COUNT;
            const SkinButton& b = skin.advancedButtons[e];
            std::wstring text = b.caption;
            if (e == RECORD_ENTRY) text = language[s.isRecording ? TextId::Stop : TextId::Record];
            if (e == DOWN_COUNTER_ENTRY) text = L"[\u2193]" + std::to_wstring(s.downEventCount);
            if (e == UP_COUNTER_ENTRY) text = L"[\u2191]" + std::to_wstring(s.upEventCount);
            out.Text(std::move(text), b, TextAlign::Centred, e == s.advancedHover ? TEXT_RED : colour);
        } else if (IsPage(s.page, PAGE_LIGHTING)) {
            // The lighting page stops at text 27, which is entry 10, so the preview area at entry
            // 11 gets no text.
            const int e = n - STRIP_COUNT;
            const SkinButton& b = skin.colorButtons[e];
            out.Text(e == RESOLUTION_ENTRY ? ResolutionLabel(s) : b.caption, b, TextAlign::Centred, colour);
        } else if (n <= LAST_SLOT_TEXT) {
            const SkinButton& b = skin.mainButtons[n];
            // Text 17 belongs to button 1, whose function is at index 0: 17 - 16 - 1.
            const int32_t code = s.settings.keyFunction[n - SLOT_ENTRY_BASE - 1];
            out.Text(SlotLabel(s, code), b, TextAlign::LeftInset, n == s.mainHover ? TEXT_RED : colour);
        } else if (n >= 25) {
            const SkinButton& b = skin.mainButtons[n];
            out.Text(b.caption, b, TextAlign::Centred, colour);
        }
    }
}

}  // namespace

// Any page value other than the advanced and lighting pages gets the main page's images.
PageImageNames PageImagesOf(uint8_t page) {
    if (page == PAGE_ADVANCED) return {L"advanced_normal.jpg", L"advanced_over.jpg", L"advanced_down.jpg"};
    if (page == PAGE_LIGHTING) return {L"color_normal_pink.jpg", L"color_over_red.jpg", L"color_down_purple.jpg"};
    return {L"main_normal.jpg", L"main_over.jpg", L"main_down.jpg"};
}

TextOrigin PlaceText(const FrameText& text, int32_t textWidth, int32_t textHeight) {
    const SkinButton& a = text.area;
    TextOrigin origin;
    // An area at x 100 and 80 wide puts a text 31 wide at 100 + 49 / 2 = 124. A text wider than
    // its area starts left of it.
    origin.x = text.align == TextAlign::Centred ? a.x + (a.width - textWidth) / 2 : a.x + TEXT_LEFT_INSET;
    origin.y = a.y + (a.height - textHeight) / 2;
    return origin;
}

std::wstring StatusLineText(bool driverActive, int32_t activationButton, bool promptBlinkOn,
                            const Language& language) {
    if (driverActive) return language[TextId::StatusWorking];
    // In the off phase a blank takes the number's place, so the number blinks while the rest of
    // the sentence stays.
    return language.Format(TextId::StatusActivate, {promptBlinkOn ? std::to_wstring(activationButton) : L" "});
}

std::wstring TrayTipText(bool connected, const Language& language) {
    return connected ? PRODUCT_NAME : language[TextId::TrayTipNotConnected];
}

FrameSnapshot TakeFrameSnapshot(Program& program) {
    FrameSnapshot s;
    s.skin = &program.skin;
    s.language = program.language.Get();
    const PageState& page = program.page;
    s.page = page.page.load();
    s.mainHover = page.mainHover.load();
    s.colorHover = page.colorHover.load();
    s.advancedHover = page.advancedHover.load();
    s.buttonDown = page.buttonDown.load() != 0;
    s.previewColour = page.previewColour.load();
    s.previewDark = page.previewDark.load() != 0;

    s.mouseConnected = program.device.devicePresent.load() != 0;
    const DriverActivation& activation = program.config.activation;
    s.driverActive = activation.driverActive.load() != 0;
    s.activationButton = activation.activationButton.load();
    s.promptBlinkOn = activation.promptBlinkOn.load() != 0;

    s.isRecording = program.editing.isRecording.load() != 0;
    s.downEventCount = program.editing.downEventCount.load();
    s.upEventCount = program.editing.upEventCount.load();
    s.recordDelayMode = program.editing.recordDelayMode.load();
    s.recordInjected = program.editing.recordInjected.load() != 0;
    // The note counts only during a recording; at other times the status line keeps its usual
    // text.
    s.hookPutBack = s.isRecording && program.editing.recorderNote.load() == RECORDER_NOTE_HOOK_PUT_BACK;

    // The child controls show their own focus.
    const KeyboardFocus& keyboard = program.keyboard;
    if (keyboard.cues && keyboard.focus.table != AreaTable::None && keyboard.focus.table != AreaTable::Control)
        s.focusRing = AreaLocation(program.skin, keyboard.focus);

    // Held until the return, so the profile number, settings, DPI data and macros all come from
    // one state of the model.
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    const ConfigModel& config = program.config;
    s.currentProfile = config.currentProfile.load();
    s.settings = config.settings;
    for (int i = 0; i < DPI_LEVEL_COUNT; ++i) {
        s.appliedDpiSet[i] = config.appliedDpiSet[i];
        s.dpiSliderArea[i] = config.dpiSliderArea[i];
    }
    const MacroTable& macros = program.macros;
    s.macroCount = macros.macroCount;
    // Only the names a slot can show are needed.
    for (int i = 0; i < MAX_MACROS && i < macros.macroCount; ++i) s.macroNames[i] = macros.macros[i].Name();
    // With no valid current macro, neither repeat mode is shown as pressed.
    const int current = SafeIndex(macros.currentMacro, MAX_MACROS);
    s.currentMacroRepeats = current >= 0 && macros.macros[current].repeatMode == REPEAT_TIMES;
    s.currentMacroUntilStopped = current >= 0 && macros.macros[current].repeatMode == REPEAT_UNTIL_STOPPED;
    return s;
}

FramePlan ComposeFrame(const FrameSnapshot& s) {
    FramePlan plan;
    plan.page = s.page;
    PlanBuilder out(plan);
    const SkinTables& skin = *s.skin;

    // The hover number must match the table of the page shown, since each page numbers its own
    // areas.
    if (IsPage(s.page, PAGE_ADVANCED)) {
        HoverLook(out, skin.advancedButtons, s.advancedHover, s.buttonDown);
        AdvancedOverlay(out, s);
    } else if (IsPage(s.page, PAGE_LIGHTING)) {
        HoverLook(out, skin.colorButtons, s.colorHover, s.buttonDown);
        LightingOverlay(out, s);
    } else {
        HoverLook(out, skin.mainButtons, s.mainHover, s.buttonDown);
        MainOverlay(out, s);
    }
    CommonStrip(out, s);
    Texts(out, s);
    plan.focusRing = s.focusRing;
    // At or below the base DPI the plan keeps its default width, so the ring is never thinner than
    // 2 pixels.
    if (s.skin->dpi > BASE_DPI)
        plan.focusRingWidth = ScaleCoordinate(FOCUS_RING_WIDTH, s.skin->dpi, BASE_DPI);
    // The accent is packed as red, green, blue from the high byte down: 0x00E5FF gives 0, 0xE5,
    // 0xFF. A negative value means the skin names none, and the default colour stays.
    if (const int32_t accent = s.skin->accent; accent >= 0)
        plan.focusRingColour = Colour{static_cast<uint8_t>(accent >> 16), static_cast<uint8_t>(accent >> 8 & 0xFF),
                                      static_cast<uint8_t>(accent & 0xFF)};
    return plan;
}

}  // namespace kdx
