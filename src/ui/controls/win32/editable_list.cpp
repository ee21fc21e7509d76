#include "ui/controls/win32/editable_list.h"

#include <string>

namespace kdx::win {

KDX_BEGIN_MESSAGE_MAP(CEditHelper, fw::CEdit)
    KDX_ON_MESSAGE(WM_KEYUP, OnKeyUp)
    KDX_ON_MESSAGE(WM_KILLFOCUS, OnKillFocus)
KDX_END_MESSAGE_MAP()

KDX_BEGIN_MESSAGE_MAP(CEditableListBox, fw::CListBox)
    KDX_ON_MESSAGE(WM_CHAR, OnChar)
    KDX_ON_MESSAGE(WM_KEYUP, OnKeyUp)
    KDX_ON_MESSAGE(WM_RBUTTONUP, OnRButtonUp)
    KDX_ON_MESSAGE(WM_SIZE, OnSize)
    KDX_ON_MESSAGE(WM_HSCROLL, OnScroll)
    KDX_ON_MESSAGE(WM_VSCROLL, OnScroll)
    KDX_ON_MESSAGE(EndEditRequest, OnEndEditRequest)
    KDX_ON_MESSAGE(WM_CTLCOLOREDIT, OnEditColour)
KDX_END_MESSAGE_MAP()

// The key presses of Enter and Escape never reach the box (the main window's
// pre-filter swallows them); their releases do.
LRESULT CEditHelper::OnKeyUp(WPARAM key, LPARAM) {
    if (key == VK_RETURN) {
        if (!m_ignoreEnter) RequestEnd(true);
        m_ignoreEnter = false;
    } else if (key == VK_ESCAPE) {
        if (!m_ignoreEscape) RequestEnd(false);
        m_ignoreEscape = false;
    }
    return DefaultIfAlive();
}

void CEditHelper::IgnoreHeldKeys() {
    m_ignoreEnter = ::GetKeyState(VK_RETURN) < 0;
    m_ignoreEscape = ::GetKeyState(VK_ESCAPE) < 0;
}

LRESULT CEditHelper::OnKillFocus(WPARAM, LPARAM) {
    RequestEnd(true);
    return DefaultIfAlive();
}

void CEditHelper::RequestEnd(bool keep) {
    ::SendMessageW(::GetParent(m_hWnd), EndEditRequest, keep ? 1 : 0, 0);
}

LRESULT CEditHelper::DefaultIfAlive() { return GetSafeHwnd() != nullptr ? Default() : 0; }

CEditableListBox::~CEditableListBox() {
    if (m_edit.GetSafeHwnd() != nullptr) m_edit.DestroyWindow();
}

LRESULT CEditableListBox::OnChar(WPARAM code, LPARAM) {
    m_beginCode = static_cast<UINT>(code);
    BeginEdit();
    return Default();
}

LRESULT CEditableListBox::OnKeyUp(WPARAM key, LPARAM) {
    if (key == VK_INSERT) BeginEdit();
    return Default();
}

LRESULT CEditableListBox::OnRButtonUp(WPARAM, LPARAM point) {
    const int line = GetCurSel();
    RECT rect{};
    if (line != LB_ERR && GetItemRect(line, &rect) && ::PtInRect(&rect, KDX_POINT_OF(point))) BeginEdit();
    return Default();
}

LRESULT CEditableListBox::OnSize(WPARAM, LPARAM) {
    const LRESULT result = Default();
    EndEdit(true);
    return result;
}

LRESULT CEditableListBox::OnScroll(WPARAM, LPARAM) {
    EndEdit(true);
    return Default();
}

LRESULT CEditableListBox::OnEndEditRequest(WPARAM keep, LPARAM) {
    EndEdit(keep != 0);
    return 0;
}

// The box asks this list for its colours, since the list is its parent: it
// gets the list's own, from the list's parent.
LRESULT CEditableListBox::OnEditColour(WPARAM dc, LPARAM) {
    return ::SendMessageW(::GetParent(m_hWnd), WM_CTLCOLORLISTBOX, dc, reinterpret_cast<LPARAM>(m_hWnd));
}

namespace {

// The font the list's lines are drawn in: the one its parent selects when
// it colours the list, else the list's own.
HFONT ListDrawingFont(HWND list) {
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0));
    HDC dc = ::GetDC(list);
    if (dc == nullptr) return font;
    HGDIOBJ before = font != nullptr ? ::SelectObject(dc, font) : ::GetCurrentObject(dc, OBJ_FONT);
    ::SendMessageW(::GetParent(list), WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list));
    HGDIOBJ chosen = ::GetCurrentObject(dc, OBJ_FONT);
    if (chosen != nullptr && chosen != before) font = static_cast<HFONT>(chosen);
    ::SelectObject(dc, before);
    ::ReleaseDC(list, dc);
    return font;
}

}  // namespace

void CEditableListBox::BeginEdit() {
    if (m_beginCode != BEGIN_EDIT_CHAR) return;
    m_beginCode = 0;
    // A second box would leave the first one behind, still attached to the
    // same object; without a selected line there is nothing to edit.
    if (m_edit.GetSafeHwnd() != nullptr) return;
    const int line = GetCurSel();
    RECT rect{};
    if (line == LB_ERR || !GetItemRect(line, &rect)) return;
    rect.top -= 2;
    rect.bottom += 2;
    if (!m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, m_hWnd, EDIT_BOX_ID)) return;
    m_edit.IgnoreHeldKeys();
    ::SetWindowLongPtrW(m_edit, GWL_EXSTYLE, ::GetWindowLongPtrW(m_edit, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    ::SetWindowPos(m_edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    m_edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(ListDrawingFont(m_hWnd)), TRUE);
    m_edit.SetWindowText(GetText(line));
    m_edit.SetSel(0, -1);
    ::SetFocus(m_edit);
    m_editIndex = line;
}

void CEditableListBox::EndEdit(bool keep) {
    if (m_edit.GetSafeHwnd() == nullptr) return;
    if (keep && m_editIndex != -1) {
        const std::wstring previous = GetText(m_editIndex);
        const std::wstring edited = m_edit.GetWindowText();
        if (edited != previous) {
            DeleteString(m_editIndex);
            m_editIndex = InsertString(m_editIndex, edited);
            SetCurSel(m_editIndex);
            ::SendMessageW(::GetParent(m_hWnd), ItemChangedNotify, static_cast<WPARAM>(m_editIndex),
                           reinterpret_cast<LPARAM>(previous.c_str()));
        }
    }
    m_editIndex = -1;
    // The box usually holds the focus: it goes back to the list, so that the
    // keyboard goes on where the editing began. Losing it sends one more
    // request (kept) from inside, which finds no line being edited.
    if (::GetFocus() == m_edit.GetSafeHwnd()) ::SetFocus(m_hWnd);
    m_edit.DestroyWindow();
    ::SendMessageW(::GetParent(m_hWnd), EditFinishedNotify, 0, 0);
}

}  // namespace kdx::win
