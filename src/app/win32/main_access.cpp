#include "app/win32/main_access.h"

#include <oleacc.h>

#include <iterator>
#include <utility>
#include <vector>

#include "app/win32/macro_window.h"
#include "app/win32/main_interaction.h"
#include "base/program.h"
#include "base/win32/resource.h"
#include "ui/controls/win32/kdx_menu.h"
#include "ui/keyboard.h"
#include "ui/win32/function_menu_dlg.h"

namespace kdx::win {
namespace {

constexpr int CONTROL_IDS[] = {IDC_MACRO_NAME_EDIT,   IDC_MACRO_LIST,       IDC_EVENT_LIST,
                               IDC_REPEAT_COUNT_EDIT, IDC_FIXED_DELAY_EDIT, IDC_VARIATION_EDIT};

// The macro list's menu: the page's areas that act on the selected macro.
constexpr int ADVANCED_DELETE = 3, ADVANCED_REPEAT = 6;
constexpr UINT MACRO_MENU_FIRST_ID = 1;
constexpr int MACRO_MENU_AREAS[] = {ADVANCED_REPEAT, ADVANCED_DELETE};

// A key for a child window of one of the page's controls (the event list's
// in-place editor) is the editor's own, except for moving the focus away.
bool ForControlsChild(HWND main, HWND target) {
    return target != nullptr && target != main && ::GetParent(target) != main && ::IsChild(main, target);
}

}  // namespace

void MainAccess::SyncFocusFromControls(HWND target) {
    if (target == nullptr || target == m_hwnd || !::IsChild(m_hwnd, target)) return;
    // A child of a control (a list's in-place edit box) counts as the control.
    for (HWND w = target; w != nullptr && w != m_hwnd; w = ::GetParent(w)) {
        const int id = ::GetDlgCtrlID(w);
        for (int i = 0; i < static_cast<int>(std::size(CONTROL_IDS)); ++i)
            if (CONTROL_IDS[i] == id && ::GetParent(w) == m_hwnd) {
                m_program.keyboard.focus = {AreaTable::Control, i};
                return;
            }
    }
}

bool MainAccess::KeepFocusOnWindow() const {
    const AreaRef focus = m_program.keyboard.focus;
    if (focus.table == AreaTable::None) return false;
    if (focus.table != AreaTable::Control) return true;
    // The ring on a disabled box: the window keeps the keys (see
    // FocusControlOrWindow).
    HWND control = focus.index >= 0 && focus.index < static_cast<int>(std::size(CONTROL_IDS))
                       ? ::GetDlgItem(m_hwnd, CONTROL_IDS[focus.index])
                       : nullptr;
    return control != nullptr && !::IsWindowEnabled(control);
}

void MainAccess::FocusControlOrWindow() {
    const AreaRef focus = m_program.keyboard.focus;
    if (focus.table == AreaTable::Control && focus.index >= 0 &&
        focus.index < static_cast<int>(std::size(CONTROL_IDS))) {
        HWND control = ::GetDlgItem(m_hwnd, CONTROL_IDS[focus.index]);
        // A disabled box cannot take the keyboard: the ring rests on it while
        // the window keeps the keys, so that the next Tab or Shift+Tab goes
        // on from it instead of staying in the box it came from.
        if (control != nullptr && ::IsWindowEnabled(control)) {
            ::SetFocus(control);
            // A box reached by the keyboard offers its whole text for
            // typing over, as in any dialog.
            if (focus.index == CONTROL_NAME_BOX || focus.index == CONTROL_COUNT_BOX)
                ::SendMessageW(control, EM_SETSEL, 0, -1);
            return;
        }
    }
    if (::GetFocus() != m_hwnd && ::GetActiveWindow() == m_hwnd) ::SetFocus(m_hwnd);
}

void MainAccess::Announce(bool focusMoved, bool stateChanged, bool valueChanged) {
    const int index = FocusedNode(Children());
    if (index < 0) return;
    if (focusMoved && m_program.keyboard.focus.table != AreaTable::Control)
        NotifyChild(EVENT_OBJECT_FOCUS, m_hwnd, index);
    if (stateChanged) NotifyChild(EVENT_OBJECT_STATECHANGE, m_hwnd, index);
    if (valueChanged) NotifyChild(EVENT_OBJECT_VALUECHANGE, m_hwnd, index);
}

bool MainAccess::PreTranslateKey(const MSG& msg) {
    KeyInput key;
    if (!KeyFromMessage(msg, &key)) return false;
    const bool spaceRelease = key.key == Key::Space && key.release && m_program.keyboard.spaceDown;
    if (!spaceRelease && MenuKey(msg)) return true;
    if (!spaceRelease && msg.hwnd != m_hwnd && !::IsChild(m_hwnd, msg.hwnd)) return false;
    SyncFocusFromControls(msg.hwnd);
    if (ForControlsChild(m_hwnd, msg.hwnd) && key.key != Key::Tab) return false;
    const KeyResult result = DecideKey(m_program, key);
    if (!result.handled) return false;
    m_interaction.Run(result.actions);
    if (result.releaseNext) m_interaction.Run(ReleaseKeyPress(m_program));
    if (result.focusMoved) FocusControlOrWindow();
    Announce(result.focusMoved, result.stateChanged, result.valueChanged);
    if (result.list != ListCommand::None) RunListCommand(result.list);
    return true;
}

void MainAccess::RunListCommand(ListCommand command) {
    if (command == ListCommand::MacroMenu) {
        MacroListMenu();
        return;
    }
    RunEventListKey(m_program, m_hwnd, command, m_eventMenu);
}

void MainAccess::MacroListMenu() {
    HWND list = ::GetDlgItem(m_hwnd, IDC_MACRO_LIST);
    if (list == nullptr || m_program.editing.isRecording.load()) return;
    // Named as the areas are named to screen readers.
    std::vector<std::pair<UINT, std::wstring>> items;
    const std::vector<AccNode> nodes = Children();
    for (size_t k = 0; k < std::size(MACRO_MENU_AREAS); ++k)
        for (const AccNode& n : nodes)
            if (n.area == AreaRef{AreaTable::Advanced, MACRO_MENU_AREAS[k]})
                items.emplace_back(MACRO_MENU_FIRST_ID + static_cast<UINT>(k), n.name);
    CKdxMenu menu;
    if (items.empty() || !menu.BuildPopup(items)) return;
    // Under the selected line, or at the top of an empty list.
    RECT at{};
    const LRESULT line = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (line == LB_ERR ||
        ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&at)) == LB_ERR)
        at = RECT{};
    else
        at.top = at.bottom;
    POINT corner{at.left, at.top};
    ::ClientToScreen(list, &corner);
    const UINT chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu.GetSafeHmenu(), TPM_RETURNCMD | TPM_RIGHTBUTTON, corner.x, corner.y, 0, m_hwnd, nullptr));
    if (chosen < MACRO_MENU_FIRST_ID || chosen >= MACRO_MENU_FIRST_ID + std::size(MACRO_MENU_AREAS)) return;
    PressAndRelease({AreaTable::Advanced, MACRO_MENU_AREAS[chosen - MACRO_MENU_FIRST_ID]});
}

void MainAccess::PressAndRelease(AreaRef area) {
    const KeyResult result = PressArea(m_program, area);
    if (!result.handled) return;
    m_interaction.Run(result.actions);
    if (result.releaseNext) m_interaction.Run(ReleaseKeyPress(m_program));
    // The node acted on says what changed (a page change took the focus away).
    const std::vector<AccNode> nodes = Children();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].area == area) NotifyChild(EVENT_OBJECT_STATECHANGE, m_hwnd, static_cast<int>(i));
}

bool MainAccess::MenuKey(const MSG& msg) {
    HWND first = FunctionMenuWindow();
    if (first == nullptr || !::IsWindowVisible(first)) return false;
    KeyInput key;
    if (!KeyFromMessage(msg, &key)) return false;
    const bool closedBefore = m_program.menu.functionMenuOpen == 0;
    if (!FunctionMenuKey(m_program, key)) return false;
    if (!closedBefore && m_program.menu.functionMenuOpen == 0) {
        // Back on the slot the menu was opened from.
        ::SetActiveWindow(m_hwnd);
        ::SetFocus(m_hwnd);
        ::InvalidateRect(m_hwnd, nullptr, TRUE);
        Announce(true, true, false);
    }
    return true;
}

void MainAccess::OnAccessibleAction(WPARAM table, LPARAM index) {
    const AreaRef area{static_cast<AreaTable>(table), static_cast<int32_t>(index)};
    if (area.table == AreaTable::Control) {
        m_program.keyboard.focus = area;
        FocusControlOrWindow();
        return;
    }
    PressAndRelease(area);
}

void MainAccess::AfterPaint() {
    const std::wstring status = StatusLineForReaders(m_program);
    const bool first = !m_painted;
    m_painted = true;
    if (status == m_lastStatus && !first) return;
    m_lastStatus = status;
    const int index = static_cast<int>(Children().size()) - 1;  // the status line is the last child
    if (!first) NotifyChild(EVENT_OBJECT_NAMECHANGE, m_hwnd, index);
    // The activation prompt is told whenever it appears, the first picture
    // included: the push at start usually arms it before anything is shown.
    if (m_program.config.activation.driverActive == 0) NotifyChild(EVENT_SYSTEM_ALERT, m_hwnd, index);
}

std::vector<AccNode> MainAccess::Children() {
    std::vector<AccNode> tree = MainWindowTree(m_program);
    // While a function menu is shown the focus is its row, not the slot.
    if (FunctionMenuWindow() != nullptr && ::IsWindowVisible(FunctionMenuWindow()))
        for (AccNode& n : tree) n.state &= ~ACC_FOCUSED;
    return tree;
}

IDispatch* MainAccess::FocusedPopup() { return FunctionMenuFocus(m_program); }

std::wstring MainAccess::WindowName() { return PRODUCT_NAME; }

LONG MainAccess::WindowRole() { return ROLE_SYSTEM_CLIENT; }

bool MainAccess::DoDefaultAction(int index) {
    const std::vector<AccNode> nodes = Children();
    if (index < 0 || static_cast<size_t>(index) >= nodes.size()) return false;
    const AreaRef area = nodes[static_cast<size_t>(index)].area;
    if (area.table == AreaTable::None || area.table == AreaTable::Slider) return false;
    // Carried out after the client's call has returned: an action may open a
    // modal confirmation.
    ::PostMessageW(m_hwnd, WM_ACCESSIBLE_ACTION, static_cast<WPARAM>(area.table), area.index);
    return true;
}

bool MainAccess::TakeFocus(int index) {
    const std::vector<AccNode> nodes = Children();
    if (index < 0 || static_cast<size_t>(index) >= nodes.size()) return false;
    const AreaRef area = nodes[static_cast<size_t>(index)].area;
    if (area.table == AreaTable::None) return false;
    m_program.keyboard.focus = area;
    m_program.keyboard.cues = true;
    FocusControlOrWindow();
    m_interaction.Run({{m_program.page.page == PAGE_ADVANCED ? Step::RepaintRegion : Step::RepaintWindow}});
    Announce(true, false, false);
    return true;
}

}  // namespace kdx::win
