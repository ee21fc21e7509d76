#include "framework/win32/wnd.h"

namespace kdx::fw {

namespace {

const wchar_t kObjectProperty[] = L"KdxFrameworkObject";

const MessageEntry* FindEntry(const MessageMap* map, UINT message, WPARAM wParam) {
    for (; map != nullptr; map = map->base) {
        for (size_t i = 0; i < map->count; ++i) {
            const MessageEntry& e = map->entries[i];
            if (e.message != message) continue;
            if (message == WM_COMMAND && e.id != LOWORD(wParam)) continue;
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

CWnd::~CWnd() {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
        HWND hwnd = m_hWnd;
        Detach();
        ::DestroyWindow(hwnd);
    }
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    return hwnd == nullptr ? nullptr : static_cast<CWnd*>(::GetPropW(hwnd, kObjectProperty));
}

void CWnd::SubclassWindow(HWND hwnd) {
    m_hWnd = hwnd;
    ::SetPropW(hwnd, kObjectProperty, this);
    m_superProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameworkWndProc)));
}

HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd != nullptr) {
        if (m_superProc != nullptr && ::IsWindow(hwnd))
            ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
        ::RemovePropW(hwnd, kObjectProperty);
    }
    m_hWnd = nullptr;
    m_superProc = nullptr;
    return hwnd;
}

bool CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style, const RECT& rect,
                    HWND parent, UINT id) {
    HMENU menuOrId = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    HWND hwnd = ::CreateWindowExW(exStyle, className, text, style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parent, menuOrId, ::GetModuleHandleW(nullptr), nullptr);
    if (hwnd == nullptr) return false;
    SubclassWindow(hwnd);
    return true;
}

bool CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return false;
    return ::DestroyWindow(m_hWnd) != FALSE;
}

LRESULT CWnd::Default() {
    if (m_superProc != nullptr)
        return ::CallWindowProcW(m_superProc, m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
    return ::DefWindowProcW(m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

std::wstring CWnd::GetWindowText() const {
    const int n = ::GetWindowTextLengthW(m_hWnd);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    const int got = ::GetWindowTextW(m_hWnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

void CWnd::SetWindowText(const std::wstring& text) { ::SetWindowTextW(m_hWnd, text.c_str()); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const MessageEntry* entry = FindEntry(GetMessageMap(), message, wParam)) return entry->handler(this, wParam, lParam);
    return Default();
}

LRESULT CALLBACK FrameworkWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* self = CWnd::FromHandle(hwnd);
    if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // Handlers may re-enter (SendMessage from a handler); keep the outer message.
    const CWnd::CurrentMessage outer = self->m_current;
    self->m_current = {message, wParam, lParam};
    const WNDPROC super = self->m_superProc;
    LRESULT result = self->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window is gone: restore its procedure's chain and detach.
        if (super != nullptr) ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        ::RemovePropW(hwnd, kObjectProperty);
        self->m_hWnd = nullptr;
        self->m_superProc = nullptr;
        // A modal loop blocked in GetMessageW only looks at its window again
        // after a posted message; a window destroyed while handling a message
        // sent from another thread (WM_DEVICECHANGE) would leave it waiting.
        ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
        self->PostNcDestroy();
        return result;
    }
    self->m_current = outer;
    return result;
}

}  // namespace kdx::fw
