// Microsoft Active Accessibility for the skinned windows: an IAccessible whose
// children are the nodes the core builds (ui/access_tree.h). The window
// answers WM_GETOBJECT through AccessibleAnchor and says what its nodes are
// and what a default action does through AccessibleSource.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/access_tree.h"

namespace kdx::win {

// Posted to a window: a default action asked for by a client, carried out
// after the client's call has returned (an action may open a modal dialog).
// The main window gets the area's table and index; a menu or the warning
// dialog the row or button.
constexpr UINT WM_ACCESSIBLE_ACTION = WM_APP + 41;

class AccessibleSource {
public:
    virtual ~AccessibleSource() = default;
    virtual std::vector<AccNode> Children() = 0;
    virtual std::wstring WindowName() = 0;
    virtual LONG WindowRole() = 0;  // ROLE_SYSTEM_*
    // Does what a click on child `index` (0-based) does; false when it has no action.
    virtual bool DoDefaultAction(int index) = 0;
    // Child `index` takes the keyboard focus; false when it cannot.
    virtual bool TakeFocus(int) { return false; }
    // A popup holding the keyboard for this window (an open menu): its
    // object, with a reference for the caller, answers for the focus.
    virtual IDispatch* FocusedPopup() { return nullptr; }
};

class AccessibleObject;

// A source made of functions, for the popups.
class FunctionSource : public AccessibleSource {
public:
    std::function<std::vector<AccNode>()> children;
    std::wstring name;
    LONG role = 0;
    std::function<bool(int)> action;

    std::vector<AccNode> Children() override { return children ? children() : std::vector<AccNode>{}; }
    std::wstring WindowName() override { return name; }
    LONG WindowRole() override { return role; }
    bool DoDefaultAction(int index) override { return action ? action(index) : false; }
};

// One per window: created at the first WM_GETOBJECT, cut off from the window
// when it goes (a client holding the object then gets errors, not a crash).
class AccessibleAnchor {
public:
    AccessibleAnchor() = default;
    ~AccessibleAnchor() { Disconnect(); }
    AccessibleAnchor(const AccessibleAnchor&) = delete;
    AccessibleAnchor& operator=(const AccessibleAnchor&) = delete;

    // The answer to WM_GETOBJECT; 0 for objects other than OBJID_CLIENT.
    LRESULT OnGetObject(HWND hwnd, AccessibleSource& source, WPARAM wParam, LPARAM lParam);
    // The object itself, created when needed, with a reference for the caller.
    IDispatch* Object(HWND hwnd, AccessibleSource& source);
    void Disconnect();

private:
    AccessibleObject* m_object = nullptr;
};

// NotifyWinEvent for child `index` (0-based) of the window's client object.
void NotifyChild(DWORD event, HWND hwnd, int index);
void NotifyClient(DWORD event, HWND hwnd);

}  // namespace kdx::win

#include "ui/keyboard.h"

namespace kdx::win {

// A key message as the keyboard decisions take it; false for other messages
// and keys they do not know.
bool KeyFromMessage(const MSG& msg, KeyInput* key);

}  // namespace kdx::win
