// A list box whose selected line can be edited in place: a small edit box is
// laid over the line on request (a character message with code 1), Enter or
// leaving the box keeps the text, Escape throws it away, and either way the
// parent is told that editing has ended.
#pragma once

#include <windows.h>

#include "framework/win32/controls.h"

namespace kdx::win {

// From the edit box to the list: first parameter 1 keeps the text, 0 discards.
constexpr UINT EndEditRequest = 0x8841;
// From the list to its parent: first parameter the line's index after the
// replacement, second a pointer to the line's previous text (valid during the call).
constexpr UINT ItemChangedNotify = 0x8840;
// From the list to its parent when editing has ended, kept or not; both parameters 0.
constexpr UINT EditFinishedNotify = WM_USER + 10;
// The character code that opens the editor (also what Ctrl+A types).
constexpr WPARAM BEGIN_EDIT_CHAR = 1;
constexpr UINT EDIT_BOX_ID = 1;

// The in-place edit box: reports Enter, Escape and losing the focus to the list.
class CEditHelper : public fw::CEdit {
public:
    ~CEditHelper() override = default;
    // Enter or Escape held down when the box opens belongs to what opened it
    // (a menu item chosen with Enter): its release is not taken as the
    // answer to the box.
    void IgnoreHeldKeys();

private:
    bool m_ignoreEnter = false;
    bool m_ignoreEscape = false;

    LRESULT OnKeyUp(WPARAM key, LPARAM);
    LRESULT OnKillFocus(WPARAM, LPARAM);
    void RequestEnd(bool keep);
    // Handlers run on a box that ending the edit may just have destroyed.
    LRESULT DefaultIfAlive();

    KDX_DECLARE_MESSAGE_MAP()
};

class CEditableListBox : public fw::CListBox {
public:
    ~CEditableListBox() override;

    // The line being edited, -1 when none.
    int EditIndex() const { return m_editIndex; }
    HWND EditBox() const { return m_edit.GetSafeHwnd(); }

private:
    LRESULT OnChar(WPARAM code, LPARAM);
    LRESULT OnKeyUp(WPARAM key, LPARAM);
    LRESULT OnRButtonUp(WPARAM, LPARAM point);
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnScroll(WPARAM, LPARAM);
    LRESULT OnEndEditRequest(WPARAM keep, LPARAM);
    LRESULT OnEditColour(WPARAM dc, LPARAM);

    void BeginEdit();
    void EndEdit(bool keep);

    CEditHelper m_edit;
    int m_editIndex = -1;
    UINT m_beginCode = 0;

    KDX_DECLARE_MESSAGE_MAP()
};

}  // namespace kdx::win
