// Thin wrappers of the system's list box and edit controls, and of menus.
#pragma once

#include <string>

#include "framework/win32/wnd.h"

namespace kdx::fw {

class CListBox : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
        return CreateEx(0, L"LISTBOX", L"", style, rect, parent, id);
    }
    int AddString(const std::wstring& text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()))); }
    int InsertString(int index, const std::wstring& text) {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
    }
    int DeleteString(int index) { return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(index))); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int GetItemHeight(int index) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    bool GetItemRect(int index, RECT* rect) const {
        return SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != LB_ERR;
    }
    std::wstring GetText(int index) const;
};

class CEdit : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
        return CreateEx(0, L"EDIT", L"", style, rect, parent, id);
    }
    void SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end)); }
};

class CMenu {
public:
    CMenu() = default;
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    bool LoadMenu(UINT resourceId);
    HMENU GetSafeHmenu() const { return m_hMenu; }
    HMENU GetSubMenu(int position) const { return ::GetSubMenu(m_hMenu, position); }

    // Owner-draw questions, asked by the owner window for this menu's items.
    virtual void DrawItem(DRAWITEMSTRUCT* item) { (void)item; }
    virtual void MeasureItem(MEASUREITEMSTRUCT* item) { (void)item; }

protected:
    HMENU m_hMenu = nullptr;
};

// The application object: one per program, run by wWinMain.
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp() = default;
    virtual BOOL InitInstance() { return FALSE; }
    static CWinApp* Current();
    CWnd* m_pMainWnd = nullptr;
};

// wWinMain's body: runs the one application object's InitInstance.
int RunApplication();

}  // namespace kdx::fw
