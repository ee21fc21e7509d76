#include "app/win32/main_access.h"

#include <oleacc.h>

#include <iterator>

#include "app/win32/main_interaction.h"
#include "base/program.h"
#include "base/win32/resource.h"
#include "ui/keyboard.h"
#include "ui/win32/function_menu_dlg.h"

namespace kdx::win {
namespace {

constexpr int CONTROL_IDS[] = {IDC_MACRO_NAME_EDIT,   IDC_MACRO_LIST,       IDC_EVENT_LIST,
                               IDC_REPEAT_COUNT_EDIT, IDC_FIXED_DELAY_EDIT, IDC_VARIATION_EDIT};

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

void MainAccess::FocusControlOrWindow() {
    const AreaRef focus = m_program.keyboard.focus;
    if (focus.table == AreaTable::Control && focus.index >= 0 &&
        focus.index < static_cast<int>(std::size(CONTROL_IDS))) {
        if (HWND control = ::GetDlgItem(m_hwnd, CONTROL_IDS[focus.index])) {
            ::SetFocus(control);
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
    const KeyResult result = DecideKey(m_program, key);
    if (!result.handled) return false;
    m_interaction.Run(result.actions);
    if (result.releaseNext) m_interaction.Run(ReleaseKeyPress(m_program));
    if (result.focusMoved) FocusControlOrWindow();
    Announce(result.focusMoved, result.stateChanged, result.valueChanged);
    return true;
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
    const KeyResult result = PressArea(m_program, area);
    if (!result.handled) return;
    m_interaction.Run(result.actions);
    if (result.releaseNext) m_interaction.Run(ReleaseKeyPress(m_program));
    Announce(false, true, false);
}

void MainAccess::AfterPaint() {
    const std::wstring status = StatusLineForReaders(m_program);
    if (status == m_lastStatus) return;
    const bool first = m_lastStatus.empty();
    m_lastStatus = status;
    if (first) return;
    const int index = static_cast<int>(Children().size()) - 1;  // the status line is the last child
    NotifyChild(EVENT_OBJECT_NAMECHANGE, m_hwnd, index);
    if (m_program.config.activation.driverActive == 0) NotifyChild(EVENT_SYSTEM_ALERT, m_hwnd, index);
}

std::vector<AccNode> MainAccess::Children() { return MainWindowTree(m_program); }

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
