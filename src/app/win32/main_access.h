// The main window for keyboard users and screen readers: keys turned into the
// core's keyboard decisions (ui/keyboard.h), the accessible tree served on
// WM_GETOBJECT, and the events that announce focus, state and value changes.
#pragma once

#include <windows.h>

#include <string>

#include "ui/win32/accessible.h"

namespace kdx {
struct Program;
}

namespace kdx::win {

class MainInteraction;

class MainAccess : public AccessibleSource {
public:
    MainAccess(Program& program, MainInteraction& interaction) : m_program(program), m_interaction(interaction) {}
    void Attach(HWND hwnd) { m_hwnd = hwnd; }
    // The event list's context menu (its submenu 0), for the keyboard.
    void SetEventMenu(HMENU menu) { m_eventMenu = menu; }

    // From the pre-filter: true when the key was taken.
    bool PreTranslateKey(const MSG& msg);
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam) { return m_anchor.OnGetObject(m_hwnd, *this, wParam, lParam); }
    void OnAccessibleAction(WPARAM table, LPARAM index);
    // After each paint: announces a new status line once.
    void AfterPaint();
    void OnDestroy() { m_anchor.Disconnect(); }
    // WM_SETFOCUS on the window: true while the keyboard's focus is on an
    // area, which the window itself holds (not the child control that had
    // the focus before).
    bool KeepFocusOnWindow() const;

    // AccessibleSource
    std::vector<AccNode> Children() override;
    std::wstring WindowName() override;
    LONG WindowRole() override;
    bool DoDefaultAction(int index) override;
    bool TakeFocus(int index) override;
    IDispatch* FocusedPopup() override;

private:
    bool MenuKey(const MSG& msg);
    bool WarningOpen() const;
    void SyncFocusFromControls(HWND target);
    void FocusControlOrWindow();
    void Announce(bool focusMoved, bool stateChanged, bool valueChanged);
    void RunListCommand(ListCommand command);
    void MacroListMenu();
    void PressAndRelease(AreaRef area);

    Program& m_program;
    MainInteraction& m_interaction;
    HWND m_hwnd = nullptr;
    AccessibleAnchor m_anchor;
    std::wstring m_lastStatus;
    bool m_painted = false;
    HMENU m_eventMenu = nullptr;
};

}  // namespace kdx::win
