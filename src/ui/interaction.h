// What the pointer does on the main window: which area it is over, and what a
// press or a release there changes and asks for. The decisions edit the model
// themselves and return the rest as a list of steps, in order; CarryOut
// (app/carry_out.h) runs those steps through the store, the push and the window.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ui/skin/skin_tables.h"

namespace kdx {

struct Program;
struct ProfileSettings;
class MacroPageView;

struct Point {
    int32_t x = 0, y = 0;
};

// Last entries that can be under the pointer.
constexpr int MAIN_HOVER_LAST_MAIN_PAGE = 64;
constexpr int MAIN_HOVER_LAST_STRIP = 16;
constexpr int COLOR_HOVER_LAST = 3;
constexpr int ADVANCED_HOVER_LAST = 6;
// Advanced areas beyond the first fourteen entries, tested after 0..6:
// repeat until stopped, and the recorder's delays as recorded, fixed, none.
// A skin without them leaves them empty, and nothing changes.
constexpr int ADVANCED_UNTIL_STOPPED = 14;
constexpr int ADVANCED_DELAYS_FIRST = 15;
constexpr int ADVANCED_DELAYS_LAST = 17;
// Whether the recorder takes keys sent by programs (a switch).
constexpr int ADVANCED_INJECTED = 22;

// First entry (0..lastIndex) whose rectangle holds the point, or HOVER_NONE.
// lastIndex is capped at the table's end.
int32_t HitTest(const SkinButton* table, int tableSize, int lastIndex, Point point);
// The same over entries first..last.
int32_t HitTestRange(const SkinButton* table, int tableSize, int first, int last, Point point);
template <size_t N>
int32_t HitTest(const std::array<SkinButton, N>& table, int lastIndex, Point point) {
    return HitTest(table.data(), static_cast<int>(N), lastIndex, point);
}

enum class Step : uint8_t {
    RepaintWindow,        // the whole window, erase set
    RepaintRegion,        // the window less the advanced page's controls
    PaintNow,             // UpdateWindow
    MoveWindow,           // drag from the press point (point)
    Minimise,             // SC_MINIMIZE with the release point (point)
    HideToTray,
    OpenFunctionMenu,     // slot = main area 17..24 (value)
    DestroyFunctionMenu,
    SaveProfile,          // current profile into config.ini
    ImportProfile,
    ExportProfile,
    LoadProfile,          // profile number (value) from config.ini becomes the current one
    DiscardEdits,         // SaveDpiLevel(6) then LoadProfile(6): back to the last push
    ApplyConfiguration,
    RestoreFactoryDefaults,
    StartPromptBlink,     // blinkThreadRunning already set
    StartColorPreview,    // previewRunning already set
    CreateMacroControls,
    DestroyMacroControls,
    RefillMacroList,
    ImportMacros,
    ExportMacros,
    AddMacro,
    DeleteMacro,
    ToggleRecording,
    ApplyRepeatCount,
    SwitchRepeatMode,
    SwitchUntilStopped,
    ChooseRecordDelays,   // RECORD_DELAYS_* (value)
    SwitchRecordInjected, // keys sent by programs recorded or not
};

struct Action {
    Step step;
    int32_t value = 0;
    Point point{};
};
bool operator==(const Action& a, const Action& b);
using Actions = std::vector<Action>;

// Pointer tracking: the three hover indices and the repaints they need.
Actions DecideMove(Program& program, Point point);
// Press of the left button, on the hover indices of the last move.
Actions DecidePress(Program& program, Point point);
// Release of the left button; acts on the strip area under the pointer now.
Actions DecideRelease(Program& program, Point point);

// The window was hidden (to the tray, started hidden, minimised) or shown
// again. Hidden: the prompt's blink and the lighting preview end by
// themselves. Shown: what the page shown animates starts again, and the
// window is repainted.
Actions DecideVisibility(Program& program, bool shown);

// The enable switch of a DPI level: disabling the active level moves the
// active level upward (3 wraps to 0) to the next enabled one; the last enabled
// level cannot be switched off.
void ToggleDpiLevel(ProfileSettings& settings, int level);

// What the window does for the steps that are its own.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    virtual void RepaintWindow() = 0;
    virtual void RepaintRegion() = 0;
    virtual void PaintNow() = 0;
    virtual void MoveWindow(Point pressPoint) = 0;
    virtual void Minimise(Point releasePoint) = 0;
    virtual void HideToTray() = 0;
    virtual void OpenFunctionMenu(int slot) = 0;
    virtual void DestroyFunctionMenu() = 0;
    virtual void ToggleRecording() = 0;
    virtual void StartPromptBlink() = 0;
    virtual void StartColorPreview() = 0;
    virtual void CreateMacroControls() = 0;
    virtual void DestroyMacroControls() = 0;
    // The advanced page's controls; only asked for while they exist.
    virtual MacroPageView& MacroPage() = 0;
};


}  // namespace kdx
