// A small window framework in place of a class library: C++ objects attached
// to windows, message handler tables, dialogs from templates with their own
// modal loop (so PreTranslateMessage sees every message), menus and controls.
#pragma once

#include <windows.h>

#include <string>

namespace kdx::fw {

class CWnd;

// One row of a message handler table. For WM_COMMAND rows `id` is the command
// identifier; for other messages it is ignored.
struct MessageEntry {
    UINT message;
    UINT id;
    LRESULT (*handler)(CWnd* self, WPARAM wParam, LPARAM lParam);
};

// A class's table and the table of its base class, searched in that order.
struct MessageMap {
    const MessageMap* base;
    const MessageEntry* entries;
    size_t count;
};

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Creates a child or popup window of a system or registered class and
    // attaches this object to it.
    bool CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style, const RECT& rect,
                  HWND parent, UINT id);
    bool DestroyWindow();

    // Attaches this object to an existing window and routes its messages
    // through the object's table (the window's own procedure becomes Default).
    void SubclassWindow(HWND hwnd);
    HWND Detach();

    static CWnd* FromHandle(HWND hwnd);

    // The window's original processing of the message being handled.
    LRESULT Default();

    std::wstring GetWindowText() const;
    void SetWindowText(const std::wstring& text);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    void Invalidate(bool erase = true) const { ::InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE); }

    virtual BOOL PreTranslateMessage(MSG* msg);

protected:
    virtual const MessageMap* GetMessageMap() const { return nullptr; }
    static const MessageMap* ThisMessageMap() { return nullptr; }
    // Looks the message up in the handler tables; unhandled messages go to Default.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after WM_NCDESTROY: the object no longer has a window.
    virtual void PostNcDestroy() {}

    HWND m_hWnd = nullptr;

private:
    friend LRESULT CALLBACK FrameworkWndProc(HWND, UINT, WPARAM, LPARAM);
    WNDPROC m_superProc = nullptr;
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_current{};
};

LRESULT CALLBACK FrameworkWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kdx::fw

// Handler table declaration and definition helpers.
#define KDX_DECLARE_MESSAGE_MAP()                \
protected:                                       \
    const ::kdx::fw::MessageMap* GetMessageMap() const override; \
    static const ::kdx::fw::MessageMap* ThisMessageMap();

#define KDX_BEGIN_MESSAGE_MAP(Class, Base)                                     \
    const ::kdx::fw::MessageMap* Class::GetMessageMap() const { return ThisMessageMap(); } \
    const ::kdx::fw::MessageMap* Class::ThisMessageMap() {                      \
        using ThisClass = Class;                                                \
        static const ::kdx::fw::MessageMap* const kBase = Base::ThisMessageMap(); \
        static const ::kdx::fw::MessageEntry kEntries[] = {
#define KDX_END_MESSAGE_MAP()                                                                   \
        };                                                                                      \
        static const ::kdx::fw::MessageMap kMap = {kBase, kEntries, sizeof kEntries / sizeof kEntries[0]}; \
        return &kMap;                                                                           \
    }

// A handler taking (WPARAM, LPARAM) and returning LRESULT.
#define KDX_ON_MESSAGE(msg, Method) \
    {msg, 0, [](::kdx::fw::CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT { return static_cast<ThisClass*>(w)->Method(wp, lp); }},
// A command handler taking no arguments.
#define KDX_ON_COMMAND(id, Method) \
    {WM_COMMAND, id, [](::kdx::fw::CWnd* w, WPARAM, LPARAM) -> LRESULT { static_cast<ThisClass*>(w)->Method(); return 0; }},
#define KDX_ON_WM_PAINT() \
    {WM_PAINT, 0, [](::kdx::fw::CWnd* w, WPARAM, LPARAM) -> LRESULT { static_cast<ThisClass*>(w)->OnPaint(); return 0; }},
#define KDX_ON_WM_ERASEBKGND() \
    {WM_ERASEBKGND, 0, [](::kdx::fw::CWnd* w, WPARAM wp, LPARAM) -> LRESULT { return static_cast<ThisClass*>(w)->OnEraseBkgnd(reinterpret_cast<HDC>(wp)); }},
#define KDX_POINT_OF(lp) POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}
#define KDX_ON_WM_MOUSEMOVE() \
    {WM_MOUSEMOVE, 0, [](::kdx::fw::CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT { static_cast<ThisClass*>(w)->OnMouseMove(static_cast<UINT>(wp), KDX_POINT_OF(lp)); return 0; }},
#define KDX_ON_WM_LBUTTONDOWN() \
    {WM_LBUTTONDOWN, 0, [](::kdx::fw::CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT { static_cast<ThisClass*>(w)->OnLButtonDown(static_cast<UINT>(wp), KDX_POINT_OF(lp)); return 0; }},
#define KDX_ON_WM_LBUTTONUP() \
    {WM_LBUTTONUP, 0, [](::kdx::fw::CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT { static_cast<ThisClass*>(w)->OnLButtonUp(static_cast<UINT>(wp), KDX_POINT_OF(lp)); return 0; }},
#define KDX_ON_WM_CLOSE() \
    {WM_CLOSE, 0, [](::kdx::fw::CWnd* w, WPARAM, LPARAM) -> LRESULT { static_cast<ThisClass*>(w)->OnClose(); return 0; }},
// A command handler given (WPARAM, LPARAM): the notification code is HIWORD(wParam).
#define KDX_ON_COMMAND_EX(id, Method) \
    {WM_COMMAND, id, [](::kdx::fw::CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT { return static_cast<ThisClass*>(w)->Method(wp, lp); }},
