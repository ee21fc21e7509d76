/*
 * Turns pointer moves, presses and releases into edits of Program and an ordered list of steps for
 * the caller to run. DecideMove stores the hover indices, and DecidePress and DecideRelease act on
 * those stored indices: their own point only travels along in the drag and minimise steps. A move,
 * or a caller that sets the indices itself, therefore has to come first. Tabs, settings and macro
 * commands act on the press, while discard, apply, profile choice, minimise, hide and factory
 * reset wait for the release. Profile settings are edited under program.lock; changing them adds
 * no step that sends them on.
 */
#include "ui/interaction.h"

#include <algorithm>
#include <mutex>

#include "base/program.h"

namespace kdx {
namespace {

// Strip areas (every page).
constexpr int AREA_SAVE = 0;
constexpr int AREA_DISCARD_AND_HIDE = 2;
constexpr int AREA_APPLY = 3;
constexpr int AREA_PROFILE_FIRST = 4;
constexpr int AREA_PROFILE_LAST = 8;
constexpr int AREA_TAB_MAIN = 9;
constexpr int AREA_TAB_ADVANCED = 10;
constexpr int AREA_TAB_LIGHTING = 11;
constexpr int AREA_MINIMISE = 12;
constexpr int AREA_HIDE = 13;
constexpr int AREA_IMPORT_PROFILE = 14;
constexpr int AREA_EXPORT_PROFILE = 15;
constexpr int AREA_FACTORY_RESET = 16;
// Main page areas.
constexpr int AREA_SLOT_FIRST = 17;
// OpenFunctionMenu receives these area numbers unchanged (17..24), not a slot counted from 0.
constexpr int AREA_SLOT_LAST = 24;
constexpr int AREA_DPI_SWITCH_FIRST = 27;
constexpr int AREA_DPI_SWITCH_LAST = 30;
constexpr int AREA_WHEEL_0 = 32;
constexpr int AREA_WHEEL_1 = 33;
constexpr int AREA_DPI_SELECT_FIRST = 41;
constexpr int AREA_DPI_SELECT_LAST = 44;
constexpr int AREA_SLIDER_FIRST = 45;
// The stops lie level by level, DPI_CODE_COUNT areas to a level, so division gives the level and
// the remainder gives the code.
constexpr int AREA_SLIDER_LAST = 64;
constexpr int LAST_LED_MODE = 3;

// Advanced page areas, in table order.
constexpr Step kAdvancedSteps[] = {Step::ImportMacros, Step::ExportMacros,     Step::AddMacro,
                                   Step::DeleteMacro,  Step::ToggleRecording,  Step::ApplyRepeatCount,
                                   Step::SwitchRepeatMode};
// The table is indexed directly by the advanced hover index 0..6, so its order must match the
// skin's entries. A step added without raising ADVANCED_HOVER_LAST stops the build here.
static_assert(sizeof kAdvancedSteps / sizeof kAdvancedSteps[0] == ADVANCED_HOVER_LAST + 1);

// Both ends belong to the range.
bool InRange(int value, int first, int last) { return value >= first && value <= last; }

void Add(Actions& actions, Step step, int32_t value = 0, Point point = {}) { actions.push_back({step, value, point}); }

// Reads the page from the model, so GoToPage has to store the new page before it calls this. The
// advanced page has nothing to animate and adds no step.
void StartPageAnimation(Program& program, Actions& actions) {
    // exchange: each flag belongs to its thread once it runs.
    const uint8_t page = program.page.page;
    if (page == PAGE_MAIN) {
        // exchange returns the old value: only the call that turns 0 into 1 adds the step. Coming
        // back to the page while the flag is still 1 starts no second thread.
        if (program.config.activation.blinkThreadRunning.exchange(1) == 0) Add(actions, Step::StartPromptBlink);
    } else if (page == PAGE_LIGHTING) {
        if (program.page.previewRunning.exchange(1) == 0) Add(actions, Step::StartColorPreview);
    }
}

// Changes the page at once in the model and queues the window work. The old page is kept in a
// local because leaving the advanced page needs extra steps after state.page is overwritten.
void GoToPage(Program& program, uint8_t target, Actions& actions) {
    PageState& state = program.page;
    const uint8_t from = state.page;
    state.page = target;
    // Whatever changed the page, the focus was on an area of the old one: the
    // ring would show over the new page and Space would press what it covers.
    program.keyboard.focus = AreaRef{};
    program.keyboard.cues = false;
    if (target == PAGE_ADVANCED) {
        Add(actions, Step::RepaintRegion);
        // The list is one of the controls, so the refill has to follow their creation. The second
        // PaintNow shows the filled list.
        Add(actions, Step::CreateMacroControls);
        Add(actions, Step::PaintNow);
        Add(actions, Step::RefillMacroList);
        Add(actions, Step::PaintNow);
        return;
    }
    StartPageAnimation(program, actions);
    Add(actions, Step::RepaintWindow);
    if (from == PAGE_ADVANCED) {
        // The repaint after the destroy redraws the ground the controls covered. Between the main
        // and lighting pages a single repaint is enough.
        Add(actions, Step::DestroyMacroControls);
        Add(actions, Step::RepaintWindow);
    }
}

void PressOnMainPage(Program& program, int hover, Point point, Actions& actions) {
    // Any press on this page closes an open function menu first, even one that only drags the
    // window. With the menu open, a press on another slot gives DestroyFunctionMenu and then
    // OpenFunctionMenu, in that order.
    if (program.menu.functionMenuOpen.exchange(0) != 0) Add(actions, Step::DestroyFunctionMenu);
    if (hover == HOVER_NONE) {
        Add(actions, Step::MoveWindow, 0, point);
        return;
    }
    switch (hover) {
        case AREA_SAVE:
            Add(actions, Step::SaveProfile);
            Add(actions, Step::RepaintWindow);
            return;
        case AREA_TAB_ADVANCED: GoToPage(program, PAGE_ADVANCED, actions); return;
        case AREA_TAB_LIGHTING: GoToPage(program, PAGE_LIGHTING, actions); return;
        case AREA_IMPORT_PROFILE: Add(actions, Step::ImportProfile); return;
        case AREA_EXPORT_PROFILE: Add(actions, Step::ExportProfile); return;
        default: break;
    }
    if (InRange(hover, AREA_SLOT_FIRST, AREA_SLOT_LAST)) {
        Add(actions, Step::OpenFunctionMenu, hover);
        return;
    }
    // From here on the settings change, so the lock is held to the end. The branches above only
    // queue steps or change the page and return before it is taken.
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    ProfileSettings& settings = program.config.settings;
    if (InRange(hover, AREA_DPI_SWITCH_FIRST, AREA_DPI_SWITCH_LAST)) {
        // Area 27 is level 0 and area 30 is level 3.
        ToggleDpiLevel(settings, hover - AREA_DPI_SWITCH_FIRST);
    } else if (hover == AREA_WHEEL_0 || hover == AREA_WHEEL_1) {
        settings.wheelStatus = hover - AREA_WHEEL_0;
    } else if (InRange(hover, AREA_DPI_SELECT_FIRST, AREA_DPI_SELECT_LAST)) {
        const int level = hover - AREA_DPI_SELECT_FIRST;
        // A level that is switched off cannot become the active one; the press is ignored.
        // ToggleDpiLevel keeps the same rule from its side.
        if (settings.dpiSetEnabled[level]) settings.dpiLevel = level;
    } else if (InRange(hover, AREA_SLIDER_FIRST, AREA_SLIDER_LAST)) {
        // Each stop is an area of its own: a press selects it, nothing drags.
        const int level = (hover - AREA_SLIDER_FIRST) / DPI_CODE_COUNT;
        // The slider's area and the level's code come from the same press and must change
        // together. If DPI_CODE_COUNT is 5, area 52 is offset 7: level 7 / 5 = 1 and code 7 % 5 =
        // 2.
        program.config.dpiSliderArea[level] = hover;
        settings.dpiSet[level] = static_cast<uint8_t>((hover - AREA_SLIDER_FIRST) % DPI_CODE_COUNT);
    }
}

// The two tabs are tested before the page's own areas. DecideMove tests the colour table on this
// page too, but its index plays no part in what is chosen here.
void PressOnAdvancedPage(Program& program, int mainHover, int advancedHover, Point point, Actions& actions) {
    if (mainHover == AREA_TAB_MAIN) return GoToPage(program, PAGE_MAIN, actions);
    if (mainHover == AREA_TAB_LIGHTING) return GoToPage(program, PAGE_LIGHTING, actions);
    if (InRange(advancedHover, 0, ADVANCED_HOVER_LAST)) {
        Add(actions, kAdvancedSteps[advancedHover]);
        // The switch's pressed look follows the mode. (An import refills the
        // list and repaints by itself.)
        if (kAdvancedSteps[advancedHover] == Step::SwitchRepeatMode) Add(actions, Step::RepaintWindow);
        return;
    }
    if (advancedHover == ADVANCED_UNTIL_STOPPED) {
        Add(actions, Step::SwitchUntilStopped);
        Add(actions, Step::RepaintWindow);
        return;
    }
    if (InRange(advancedHover, ADVANCED_DELAYS_FIRST, ADVANCED_DELAYS_LAST)) {
        // Areas 15, 16 and 17 become the values 0, 1 and 2.
        Add(actions, Step::ChooseRecordDelays, advancedHover - ADVANCED_DELAYS_FIRST);
        Add(actions, Step::RepaintWindow);
        return;
    }
    if (advancedHover == ADVANCED_INJECTED) {
        Add(actions, Step::SwitchRecordInjected);
        Add(actions, Step::RepaintWindow);
        return;
    }
    // The window drags only when neither table was hit. A press on another strip area, such as
    // apply, adds nothing here because DecideRelease handles it.
    if (advancedHover == HOVER_NONE && mainHover == HOVER_NONE) Add(actions, Step::MoveWindow, 0, point);
}

void PressOnLightingPage(Program& program, int mainHover, int colorHover, Point point, Actions& actions) {
    if (mainHover == AREA_TAB_MAIN) return GoToPage(program, PAGE_MAIN, actions);
    if (mainHover == AREA_TAB_ADVANCED) return GoToPage(program, PAGE_ADVANCED, actions);
    if (InRange(colorHover, 0, LAST_LED_MODE)) {
        // Only edited here: the mouse and the preview follow at the next apply.
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        // The area index 0..3 is itself the stored mode.
        program.config.settings.ledStatus = static_cast<uint8_t>(colorHover);
        return;
    }
    if (colorHover == HOVER_NONE && mainHover == HOVER_NONE) Add(actions, Step::MoveWindow, 0, point);
}

// Stores the index under the pointer and asks for painting only when it differs from the last one,
// so moving about inside one area costs nothing.
void UpdateHover(std::atomic<int32_t>& hover, std::atomic<int32_t>& last, int32_t now, bool advancedPage,
                 Actions& actions) {
    // Stored even when nothing changed, because DecideRelease and the key presses rewrite hover
    // without touching last.
    hover = now;
    if (now == last) return;
    // On the advanced page the child controls must not be painted over.
    Add(actions, advancedPage ? Step::RepaintRegion : Step::RepaintWindow);
    Add(actions, Step::PaintNow);
    last = now;
}

}  // namespace

bool operator==(const Action& a, const Action& b) {
    return a.step == b.step && a.value == b.value && a.point.x == b.point.x && a.point.y == b.point.y;
}

int32_t HitTest(const SkinButton* table, int tableSize, int lastIndex, Point point) {
    return HitTestRange(table, tableSize, 0, lastIndex, point);
}

int32_t HitTestRange(const SkinButton* table, int tableSize, int first, int last, Point point) {
    // The clamp keeps the loop inside the table. For a table of 14 entries and the range 14..17,
    // last becomes 13, the loop does not run and the result is HOVER_NONE. Where rectangles
    // overlap, the lowest index wins.
    last = std::min(last, tableSize - 1);
    for (int i = std::max(first, 0); i <= last; ++i)
        if (table[i].Contains(point.x, point.y)) return i;
    return HOVER_NONE;
}

Actions DecideVisibility(Program& program, bool shown) {
    Actions actions;
    // Written before any start step is queued, so an animation started by those steps finds the
    // window marked as shown.
    program.page.windowHidden = shown ? 0 : 1;
    if (!shown) return actions;
    StartPageAnimation(program, actions);
    Add(actions, Step::RepaintWindow);
    return actions;
}

// Takes no lock itself; PressOnMainPage holds program.lock around the call. A level out of range
// is ignored, and switching a level on does not make it active.
void ToggleDpiLevel(ProfileSettings& settings, int level) {
    if (level < 0 || level >= DPI_LEVEL_COUNT) return;
    if (!settings.dpiSetEnabled[level]) {
        settings.dpiSetEnabled[level] = 1;
        return;
    }
    settings.dpiSetEnabled[level] = 0;
    // Switching off an inactive level needs no search, since the active one stays on.
    if (level != settings.dpiLevel) return;
    int candidate = level;
    // With four levels, 0 and 2 on and 2 active, switching 2 off tries 3 (off) and then 0 (on),
    // which becomes active. The last candidate is the starting level itself, already off by now,
    // so finishing the loop means none is left.
    for (int step = 0; step < DPI_LEVEL_COUNT; ++step) {
        candidate = (candidate + 1) % DPI_LEVEL_COUNT;
        settings.dpiLevel = candidate;
        if (settings.dpiSetEnabled[candidate]) return;
    }
    // Every level is off now: the one just switched stays on and active.
    settings.dpiLevel = level;
    settings.dpiSetEnabled[level] = 1;
}

Actions DecideMove(Program& program, Point point) {
    PageState& state = program.page;
    const SkinTables& skin = program.skin;
    const bool mainPage = state.page == PAGE_MAIN;
    const bool advancedPage = state.page == PAGE_ADVANCED;
    Actions actions;
    // Off the main page only the strip (0..16) is tested, so main page areas cannot be hit through
    // another page.
    UpdateHover(state.mainHover, state.lastMainHover,
                HitTest(skin.mainButtons, mainPage ? MAIN_HOVER_LAST_MAIN_PAGE : MAIN_HOVER_LAST_STRIP, point),
                advancedPage, actions);
    UpdateHover(state.colorHover, state.lastColorHover, HitTest(skin.colorButtons, COLOR_HOVER_LAST, point),
                advancedPage, actions);
    // The advanced table is searched in three pieces, 0..6, then 14..17, then 22. The entries
    // between them never become the hover index.
    int32_t advanced = HitTest(skin.advancedButtons, ADVANCED_HOVER_LAST, point);
    if (advanced == HOVER_NONE)
        advanced = HitTestRange(skin.advancedButtons.data(), ADVANCED_BUTTON_COUNT, ADVANCED_UNTIL_STOPPED,
                                ADVANCED_DELAYS_LAST, point);
    if (advanced == HOVER_NONE)
        advanced = HitTestRange(skin.advancedButtons.data(), ADVANCED_BUTTON_COUNT, ADVANCED_INJECTED,
                                ADVANCED_INJECTED, point);
    UpdateHover(state.advancedHover, state.lastAdvancedHover, advanced, advancedPage, actions);
    return actions;
}

Actions DecidePress(Program& program, Point point) {
    PageState& state = program.page;
    // The indices are atomics, copied once so that the pressed look and the page's decision use
    // the same values.
    const int mainHover = state.mainHover;
    const int colorHover = state.colorHover;
    const int advancedHover = state.advancedHover;
    Actions actions;
    // Bare ground gets no pressed look; there the press may start a drag instead.
    if (mainHover != HOVER_NONE || colorHover != HOVER_NONE || advancedHover != HOVER_NONE) {
        state.buttonDown = 1;
        Add(actions, Step::RepaintWindow);
    }
    switch (state.page) {
        case PAGE_MAIN: PressOnMainPage(program, mainHover, point, actions); break;
        case PAGE_ADVANCED: PressOnAdvancedPage(program, mainHover, advancedHover, point, actions); break;
        case PAGE_LIGHTING: PressOnLightingPage(program, mainHover, colorHover, point, actions); break;
        default: break;
    }
    return actions;
}

// Does not look at the page: the strip areas tested here are on every page. The pressed look is
// cleared and repainted even when the release hits nothing.
Actions DecideRelease(Program& program, Point point) {
    PageState& state = program.page;
    state.buttonDown = 0;
    Actions actions;
    Add(actions, Step::RepaintWindow);
    const int hover = state.mainHover;
    if (hover == AREA_DISCARD_AND_HIDE) {
        // The window is about to go away, so no area may stay marked as under the pointer. The
        // local copy of the index has already chosen the branch.
        state.mainHover = HOVER_NONE;
        Add(actions, Step::DiscardEdits);
        Add(actions, Step::HideToTray);
        Add(actions, Step::RepaintWindow);
    } else if (hover == AREA_APPLY) {
        Add(actions, Step::ApplyConfiguration);
    } else if (InRange(hover, AREA_PROFILE_FIRST, AREA_PROFILE_LAST)) {
        // Area 4 is profile 1 and area 8 is profile 5.
        const int profile = hover - AREA_PROFILE_FIRST + 1;
        // Chosen and loaded together, once it has been read: the mouse gets
        // it at the next apply.
        Add(actions, Step::LoadProfile, profile);
        Add(actions, Step::RepaintWindow);
    } else if (hover == AREA_MINIMISE) {
        state.mainHover = HOVER_NONE;
        Add(actions, Step::Minimise, 0, point);
    } else if (hover == AREA_HIDE) {
        state.mainHover = HOVER_NONE;
        Add(actions, Step::HideToTray);
    } else if (hover == AREA_FACTORY_RESET) {
        Add(actions, Step::RestoreFactoryDefaults);
    }
    return actions;
}

}  // namespace kdx
