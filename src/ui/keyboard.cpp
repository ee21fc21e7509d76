/*
 * Lets keys do what the pointer does, by feeding the focused area through the same press and
 * release decisions. DecideKey routes each key; PressArea lends the area to the hover indices and
 * calls DecidePress, and ReleaseKeyPress later calls DecideRelease and gives the pointer its
 * indices back. Each press must be followed by its release, announced by releaseNext or, for
 * Space, remembered in spaceDown until the key comes up. The function menu and the warning have
 * deciders of their own, which edit only the state passed in and return what the caller has to do.
 */
#include "ui/keyboard.h"

#include <algorithm>
#include <vector>
#include <mutex>

#include "base/program.h"
#include "ui/function_menu.h"

namespace kdx {
namespace {

// These numbers repeat the ones private to interaction.cpp. If the areas move there, they have to
// move here too, or keys would press the wrong ones.
constexpr int AREA_PROFILE_FIRST = 4;
constexpr int AREA_TAB_FIRST = 9;
constexpr int PAGE_COUNT = 3;
constexpr int AREA_SLOT_FIRST = 17, AREA_SLOT_LAST = 24;
constexpr int AREA_WHEEL_0 = 32, AREA_WHEEL_1 = 33;
constexpr int AREA_SLIDER_FIRST = 45;
constexpr int LIGHTING_MODES = 4;

// In C++ the remainder of a negative value is not positive, hence the second step: Wrap(-1, 3) is
// (-1 + 3) % 3 = 2, and Wrap(3, 3) is 0. count must be above 0.
int Wrap(int value, int count) { return ((value % count) + count) % count; }

void Repaint(Program& program, Actions& actions) {
    // On the advanced page the child controls must not be painted over.
    actions.push_back({program.page.page == PAGE_ADVANCED ? Step::RepaintRegion : Step::RepaintWindow});
}

// Repaints even when the focus stays where it was, because the cues may only now have been
// switched on. focusMoved reports a real change only.
void MoveFocus(Program& program, AreaRef to, KeyResult& result) {
    KeyboardFocus& k = program.keyboard;
    k.cues = true;
    if (k.focus != to) {
        k.focus = to;
        result.focusMoved = true;
    }
    Repaint(program, result.actions);
}

KeyResult Tab(Program& program, bool backward) {
    KeyResult result;
    result.handled = true;
    const std::vector<AreaRef> order = FocusOrder(program.page.page);
    // A focus that is empty or not in this page's order is not found, and Tab then starts at the
    // first area, or at the last when going backward.
    const auto at = std::find(order.begin(), order.end(), program.keyboard.focus);
    int next;
    if (at == order.end())
        next = backward ? static_cast<int>(order.size()) - 1 : 0;
    else
        next = Wrap(static_cast<int>(at - order.begin()) + (backward ? -1 : 1), static_cast<int>(order.size()));
    // The order must hold at least one area, since next indexes it directly.
    MoveFocus(program, order[static_cast<size_t>(next)], result);
    return result;
}

// Press and release at once, as Enter does.
KeyResult Click(Program& program, AreaRef area) {
    // The release is not made here: releaseNext stays set and k.pressed keeps the area until
    // ReleaseKeyPress runs. An area PressArea refuses leaves both handled and stateChanged false.
    KeyResult result = PressArea(program, area);
    result.stateChanged = result.handled;
    return result;
}

// Moves a level's slider one stop along the order given by SliderStopsInOrder, then presses that
// stop as the pointer would. The ends do not wrap: there the key is taken but changes nothing.
KeyResult SliderStep(Program& program, int level, int direction) {
    KeyResult result;
    result.handled = true;
    const std::vector<int32_t> stops = SliderStopsInOrder(program.skin, level);
    int32_t current;
    {
        // Held only for the read; the press below takes the lock again for its own write.
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        // The reverse of the split in PressOnMainPage. If DPI_CODE_COUNT is 5, level 1 with code 2
        // is area 45 + 5 + 2 = 52.
        current = AREA_SLIDER_FIRST + DPI_CODE_COUNT * level + program.config.settings.dpiSet[level];
    }
    const auto at = std::find(stops.begin(), stops.end(), current);
    if (at == stops.end()) return result;
    const int next = static_cast<int>(at - stops.begin()) + direction;
    if (next < 0 || next >= static_cast<int>(stops.size())) return result;
    // Pressed as a main area, because PressArea does not accept the slider table.
    KeyResult click = Click(program, {AreaTable::Main, stops[static_cast<size_t>(next)]});
    // A slider step is reported as a new value instead of the change of state that Click reports.
    click.valueChanged = true;
    click.stateChanged = false;
    return click;
}

// A click on the area, and the focus on it (Up / Down in a group of choices,
// Ctrl+Tab onto a page's tab).
KeyResult ClickAndFocus(Program& program, AreaRef to) {
    // The click has to come first: on a tab it changes the page, and GoToPage clears focus and
    // cues, so a focus set earlier would be lost. The focus repaint is appended after the click's
    // own steps.
    KeyResult result = Click(program, to);
    KeyResult moved;
    MoveFocus(program, to, moved);
    result.focusMoved = moved.focusMoved;
    result.actions.insert(result.actions.end(), moved.actions.begin(), moved.actions.end());
    return result;
}

// A page change clears the focus (interaction.h); a key that changed the page
// keeps it on the area the key pressed when the new page has it (a tab).
void KeepFocusOn(Program& program, AreaRef area) {
    KeyboardFocus& k = program.keyboard;
    // A focus still set means no page change cleared it, so there is nothing to restore.
    if (k.focus.table != AreaTable::None) return;
    const std::vector<AreaRef> order = FocusOrder(program.page.page);
    if (std::find(order.begin(), order.end(), area) == order.end()) return;
    k.focus = area;
    k.cues = true;
}

// Turns a key on a focused list into a command for the caller instead of steps. The menu key works
// on both lists and tolerates Shift; F2 and Delete work on the event list only, without modifiers.
// Other keys stay unhandled.
KeyResult ListKey(int32_t control, const KeyInput& key) {
    ListCommand command = ListCommand::None;
    if (key.key == Key::ContextMenu && !key.ctrl && !key.alt) {
        if (control == CONTROL_EVENT_LIST) command = ListCommand::EventMenu;
        else if (control == CONTROL_MACRO_LIST) command = ListCommand::MacroMenu;
    } else if (control == CONTROL_EVENT_LIST && !key.ctrl && !key.alt && !key.shift) {
        if (key.key == Key::F2) command = ListCommand::EditDelay;
        else if (key.key == Key::Delete) command = ListCommand::DeleteEvent;
    }
    KeyResult result;
    if (command == ListCommand::None) return result;
    // The release is taken too: the system would make a second menu of it.
    result.handled = true;
    // The command goes out on the press alone, so one stroke does not run it twice.
    if (!key.release) result.list = command;
    return result;
}

// Exactly one table can end up with an index; the other two are cleared, so a leftover pointer
// position cannot take part in the decision.
void SetHover(PageState& page, AreaRef area) {
    page.mainHover = area.table == AreaTable::Main ? area.index : HOVER_NONE;
    page.colorHover = area.table == AreaTable::Color ? area.index : HOVER_NONE;
    page.advancedHover = area.table == AreaTable::Advanced ? area.index : HOVER_NONE;
}

}  // namespace

// Gives a key press a point inside its area, which the minimise step carries along. Edges 10 and
// 21 give 10 + 11 / 2 = 15.
Point AreaCentre(const SkinTables& skin, AreaRef area) {
    const Rect r = AreaLocation(skin, area);
    return {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

KeyResult PressArea(Program& program, AreaRef area) {
    KeyResult result;
    // Sliders, controls and an empty focus cannot be pressed. They return unhandled before any
    // state is touched.
    if (area.table != AreaTable::Main && area.table != AreaTable::Color && area.table != AreaTable::Advanced)
        return result;
    result.handled = true;
    KeyboardFocus& k = program.keyboard;
    PageState& page = program.page;
    // The pointer's own indices, kept for ReleaseKeyPress. A second press before that release
    // would save the key's area here in their place.
    k.savedMainHover = page.mainHover;
    k.savedColorHover = page.colorHover;
    k.savedAdvancedHover = page.advancedHover;
    k.pressed = area;
    SetHover(page, area);
    result.actions = DecidePress(program, AreaCentre(program.skin, area));
    result.releaseNext = true;
    return result;
}

Actions ReleaseKeyPress(Program& program) {
    KeyboardFocus& k = program.keyboard;
    // With no press pending this does nothing, so an extra call does no harm.
    if (k.pressed.table == AreaTable::None) return {};
    PageState& page = program.page;
    // Set again because a pointer move between press and release may have overwritten the indices.
    SetHover(page, k.pressed);
    Actions actions = DecideRelease(program, AreaCentre(program.skin, k.pressed));
    k.pressed = AreaRef{};
    // Restored only after DecideRelease, which reads mainHover to choose its branch.
    page.mainHover = k.savedMainHover;
    page.colorHover = k.savedColorHover;
    page.advancedHover = k.savedAdvancedHover;
    return actions;
}

// The order of the tests matters. The release of a held Space comes first, then Tab and Alt+digit,
// which work with any focus or none. After that a focused list gets its keys, and only then do the
// keys that need a focused area follow.
KeyResult DecideKey(Program& program, const KeyInput& key) {
    KeyboardFocus& k = program.keyboard;
    const AreaRef focus = k.focus;
    if (key.key == Key::Space && key.release && k.spaceDown) {
        // Wherever the focus went meanwhile (a menu the press opened).
        k.spaceDown = false;
        KeyResult result{true};
        result.actions = ReleaseKeyPress(program);
        result.stateChanged = true;
        return result;
    }
    // Alt+Tab is not taken.
    if (key.key == Key::Tab && !key.alt) {
        if (key.release) return KeyResult{true};
        if (!key.ctrl) return Tab(program, key.shift);
        // Wraps at both ends: from page 2 forward, 3 % 3 gives page 0 and tab area 9; from page 0
        // backward it gives page 2 and area 11. This relies on the pages being numbered in the
        // order of their tabs.
        const int target = Wrap(program.page.page + (key.shift ? -1 : 1), PAGE_COUNT);
        const AreaRef tab{AreaTable::Main, AREA_TAB_FIRST + target};
        return ClickAndFocus(program, tab);
    }
    if (key.key == Key::Digit && key.alt && !key.ctrl) {
        if (key.digit < 1 || key.digit > PROFILE_COUNT) return KeyResult{};
        if (key.release) return KeyResult{true};
        // Alt+3 presses area 4 + 3 - 1 = 6, which DecideRelease turns back into profile 3. The
        // profile loads on that release, not on the press.
        return Click(program, {AreaTable::Main, AREA_PROFILE_FIRST + key.digit - 1});
    }
    if (focus.table == AreaTable::Control) return ListKey(focus.index, key);
    if (focus.table == AreaTable::None) return KeyResult{};

    switch (key.key) {
        case Key::Space:
            if (key.release) return KeyResult{true};
            if (k.spaceDown) return KeyResult{true};  // held down: the press is already made
            {
                KeyResult result = PressArea(program, focus);
                // Space counts as handled even where PressArea refuses the area, as on a slider;
                // spaceDown then stays false and no release is owed.
                result.handled = true;
                // The release comes with the key's own.
                k.spaceDown = result.releaseNext;
                // Cleared so that the caller does not release at once. The first branch of this
                // function does it when Space comes up.
                result.releaseNext = false;
                KeepFocusOn(program, focus);
                return result;
            }
        case Key::Enter: {
            if (key.release) return KeyResult{true};
            KeyResult result = Click(program, focus);
            KeepFocusOn(program, focus);
            return result;
        }
        case Key::Down:
            if (key.release) return KeyResult{};
            // Alt+Down opens the menu of a focused slot. Without Alt, Down shares the code of Up
            // below.
            if (key.alt && focus.table == AreaTable::Main && focus.index >= AREA_SLOT_FIRST &&
                focus.index <= AREA_SLOT_LAST)
                return Click(program, focus);
            [[fallthrough]];
        case Key::Up: {
            if (key.release || key.alt) return KeyResult{};
            const int step = key.key == Key::Down ? 1 : -1;
            // Up and Down choose within a group and wrap, and the new choice is pressed as well as
            // focused. From area 33, Down gives 32 + Wrap(2, 2) = 32.
            if (focus.table == AreaTable::Main && (focus.index == AREA_WHEEL_0 || focus.index == AREA_WHEEL_1))
                return ClickAndFocus(program, {AreaTable::Main, AREA_WHEEL_0 + Wrap(focus.index - AREA_WHEEL_0 + step, 2)});
            if (focus.table == AreaTable::Color && focus.index >= 0 && focus.index < LIGHTING_MODES)
                return ClickAndFocus(program, {AreaTable::Color, Wrap(focus.index + step, LIGHTING_MODES)});
            if (focus.table == AreaTable::Advanced && focus.index >= ADVANCED_DELAYS_FIRST &&
                focus.index <= ADVANCED_DELAYS_LAST) {
                // Three choices: from area 15, Up gives 15 + Wrap(-1, 3) = 17.
                const int choices = ADVANCED_DELAYS_LAST - ADVANCED_DELAYS_FIRST + 1;
                return ClickAndFocus(program, {AreaTable::Advanced, ADVANCED_DELAYS_FIRST +
                                                                        Wrap(focus.index - ADVANCED_DELAYS_FIRST + step, choices)});
            }
            return KeyResult{};
        }
        case Key::Left:
        case Key::Right:
            if (key.release || focus.table != AreaTable::Slider) return KeyResult{};
            // For a slider the focus index is the DPI level, not an area number.
            return SliderStep(program, focus.index, key.key == Key::Right ? 1 : -1);
        default: return KeyResult{};
    }
}

// Rows count from 1 at both levels. While the menu is open each key press is reported as handled,
// even one that does nothing, so it does not reach the window behind; releases are not.
MenuKeyResult DecideMenuKey(FunctionMenuState& state, int32_t& subHover, int32_t subRows, const KeyInput& key) {
    MenuKeyResult r;
    if (key.release) return r;
    r.handled = true;
    const bool inSub = subHover != HOVER_NONE && subRows > 0;
    // Only a group row with a submenu can be entered, and the entry lands on its first row.
    const auto enterSub = [&] {
        if (!IsGroupRow(state.menuHover) || subRows <= 0) return;
        subHover = 1;
        r.repaintSub = true;
    };
    if (inSub) {
        switch (key.key) {
            case Key::Down:
            case Key::Up:
                // Shifted to count from 0 for the wrap and back again. With 4 rows, Down from 4
                // gives Wrap(4, 4) + 1 = 1, and Up from 1 gives Wrap(-1, 4) + 1 = 4.
                subHover = Wrap(subHover - 1 + (key.key == Key::Down ? 1 : -1), subRows) + 1;
                r.repaintSub = true;
                break;
            case Key::Left:
            case Key::Escape:
                // Steps back to the first level only; the menu closes with an Escape pressed
                // there.
                subHover = HOVER_NONE;
                r.repaintSub = true;
                break;
            case Key::Enter:
            case Key::Space: r.chooseSub = true; break;
            default: break;
        }
        return r;
    }
    switch (key.key) {
        case Key::Down:
        case Key::Up: {
            // With no valid row the start is just outside the list: Down from 0 lands on row 1,
            // and Up from one past the end lands on the last row.
            const int32_t from = state.menuHover >= 1 && state.menuHover <= FIRST_LEVEL_IMAGE_ROWS
                                     ? state.menuHover
                                     : (key.key == Key::Down ? 0 : FIRST_LEVEL_IMAGE_ROWS + 1);
            state.menuHover = Wrap(from - 1 + (key.key == Key::Down ? 1 : -1), FIRST_LEVEL_IMAGE_ROWS) + 1;
            state.lastMenuHover = state.menuHover;
            // The submenu position belonged to the row just left.
            subHover = HOVER_NONE;
            r.repaintFirst = true;
            break;
        }
        case Key::Right: enterSub(); break;
        case Key::Enter:
        case Key::Space:
            // On a group row Enter and Space open the submenu instead of choosing. A row that is
            // neither a group nor a choice does nothing.
            if (IsGroupRow(state.menuHover))
                enterSub();
            else if (FirstLevelChoice(state.menuHover))
                r.chooseFirst = true;
            break;
        case Key::Escape: r.close = true; break;
        default: break;
    }
    return r;
}

// Moves between the two buttons or ends the warning; r.end carries the result.
WarningKeyResult DecideWarningKey(WarningState& state, const KeyInput& key) {
    WarningKeyResult r;
    if (key.release) return r;
    switch (key.key) {
        case Key::Tab:
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down: {
            // The direction counts only while neither button is chosen. After that there are just
            // two, so any of these keys flips to the other.
            const bool backward = key.shift || key.key == Key::Left || key.key == Key::Up;
            int32_t next;
            if (state.keyboardChoice == WARNING_OK)
                next = WARNING_CANCEL;
            else if (state.keyboardChoice == WARNING_CANCEL)
                next = WARNING_OK;
            else
                next = backward ? WARNING_CANCEL : WARNING_OK;
            state.keyboardChoice = next;
            // Both hover fields follow the key's choice, so the highlight and the choice agree.
            state.warningHover = next;
            state.lastWarningHover = next;
            r.handled = true;
            r.repaint = true;
            return r;
        }
        case Key::Enter:
        case Key::Space:
            r.handled = true;
            r.end = WarningReleaseResult(state.keyboardChoice);
            return r;
        case Key::Escape:
            r.handled = true;
            // Escape cancels whichever button is chosen.
            r.end = WARNING_CANCEL;
            return r;
        default: return r;
    }
}

}  // namespace kdx
