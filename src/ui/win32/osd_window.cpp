/*
 * Shows a short text near the bottom of the monitor in use, in a layered popup that takes neither
 * focus nor mouse, then fades it out. Show creates the window on first use, measures the text,
 * places the window and starts a timer. Each tick comes through WindowProc to Step, which sets the
 * opacity for the time passed since m_shownAt and hides the window at the end. The text and font
 * that Show stores are the ones Paint draws with.
 */
#include "ui/win32/osd_window.h"

#include "ui/controls/menu_look.h"
#include "ui/osd.h"
#include "ui/win32/dpi.h"

namespace kdx::win {

namespace {

const wchar_t* const OSD_CLASS = L"KDX_Lumo_Osd";
constexpr UINT_PTR OSD_TIMER = 1;
constexpr UINT OSD_FRAME_MS = 30;
constexpr int OSD_PADDING_X = 24, OSD_PADDING_Y = 12;
constexpr int OSD_BOTTOM_GAP = 96;  // above the taskbar and most games' own bars

COLORREF Ref(const Rgb& c) { return RGB(c.r, c.g, c.b); }

}  // namespace

bool OsdMayShow() {
    using QueryFn = HRESULT(WINAPI*)(int*);
    // Looked up once, on the first call, and kept for the run. The module is not released, because
    // the pointer leads into it.
    static const QueryFn query = [] {
        HMODULE shell = ::GetModuleHandleW(L"shell32.dll");
        if (shell == nullptr) shell = LoadSystemLibrary(L"shell32.dll");
        return shell ? reinterpret_cast<QueryFn>(reinterpret_cast<void*>(::GetProcAddress(shell, "SHQueryUserNotificationState")))
                     : nullptr;
    }();
    int state = 0;
    // If the state cannot be learned, the text is shown rather than held back.
    if (query == nullptr || FAILED(query(&state))) return true;
    return !OsdSuppressedByNotificationState(state);
}

OsdWindow::~OsdWindow() {
    // The window goes before the font it paints with. Windows lets only the thread that created a
    // window destroy it, so this object must end on that thread.
    if (m_hwnd != nullptr) ::DestroyWindow(m_hwnd);
    if (m_font != nullptr) ::DeleteObject(m_font);
}

bool OsdWindow::Create() {
    if (m_hwnd != nullptr) return true;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    // The class stays registered for the process, so another object, or a second attempt after a
    // failed creation, finds it and skips the registration.
    if (!::GetClassInfoW(instance, OSD_CLASS, &wc)) {
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = OSD_CLASS;
        wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        if (!::RegisterClassW(&wc)) return false;
    }
    // Layered for the fade; together with WS_EX_TRANSPARENT this also lets clicks through to what
    // lies below. The window starts hidden, and its size is a placeholder until Show. `this` is
    // stored by WindowProc, so the object must not change its address.
    m_hwnd = ::CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TOPMOST,
                               OSD_CLASS, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, this);
    return m_hwnd != nullptr;
}

void OsdWindow::UseFontFor(UINT dpi, const std::wstring& face) {
    if (m_font != nullptr && m_fontDpi == dpi && m_fontFace == face) return;
    if (m_font != nullptr) ::DeleteObject(m_font);
    LOGFONTW lf{};
    // 20 points, at 72 to the inch: 27 pixels at 96 DPI, 40 at 144.
    lf.lfHeight = -::MulDiv(20, static_cast<int>(dpi), 72);
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);  // the program's face
    m_font = ::CreateFontIndirectW(&lf);
    m_fontDpi = dpi;
    m_fontFace = face;
}

void OsdWindow::Show(const std::wstring& text, const std::wstring& face) {
    if (!OsdMayShow() || !Create()) return;
    m_text = text;
    // The monitor of the application in front: that is where the user looks;
    // the text is 20 points at that monitor's scale.
    HMONITOR shownOn = ::MonitorFromWindow(::GetForegroundWindow(), MONITOR_DEFAULTTOPRIMARY);
    const UINT dpi = MonitorDpi(shownOn);
    UseFontFor(dpi, face);
    // Measured with the very font Paint uses, or the text would not fit the window; DT_CALCRECT
    // only fills the rectangle and draws nothing.
    HDC dc = ::GetDC(m_hwnd);
    HGDIOBJ old = ::SelectObject(dc, m_font);
    RECT textRect{0, 0, 0, 0};
    ::DrawTextW(dc, m_text.c_str(), -1, &textRect, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hwnd, dc);
    const int width = textRect.right + 2 * AtDpi(OSD_PADDING_X, dpi);
    const int height = textRect.bottom + 2 * AtDpi(OSD_PADDING_Y, dpi);

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(shownOn, &monitor);
    // The whole monitor, taskbar included, which is why the bottom gap has to clear it.
    // Coordinates are those of the virtual desktop: on a monitor from 1920 to 3840 a window 300
    // wide starts at 2730.
    const RECT& area = monitor.rcMonitor;
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.bottom - height - AtDpi(OSD_BOTTOM_GAP, dpi);

    // Showing again during a fade starts over: the time is reset, the opacity is set back, and
    // SetTimer with the same id replaces the running timer.
    m_shownAt = ::GetTickCount64();
    ::SetLayeredWindowAttributes(m_hwnd, 0, OsdAlphaAt(0), LWA_ALPHA);
    ::SetWindowPos(m_hwnd, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(m_hwnd, nullptr, FALSE);
    // Held, then stepped through the fade; no timer runs once it is hidden.
    ::SetTimer(m_hwnd, OSD_TIMER, OSD_HOLD_MS, nullptr);
}

void OsdWindow::Step() {
    // The opacity follows the clock, not the number of ticks, so late or merged timer messages do
    // not lengthen the fade.
    const ULONGLONG elapsed = ::GetTickCount64() - m_shownAt;
    if (OsdOver(elapsed)) {
        ::KillTimer(m_hwnd, OSD_TIMER);
        ::ShowWindow(m_hwnd, SW_HIDE);
        return;
    }
    ::SetLayeredWindowAttributes(m_hwnd, 0, OsdAlphaAt(elapsed), LWA_ALPHA);
    ::SetTimer(m_hwnd, OSD_TIMER, OSD_FRAME_MS, nullptr);
}

void OsdWindow::Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hwnd, &ps);
    RECT r;
    ::GetClientRect(m_hwnd, &r);
    // Fills the entire client area, as WM_ERASEBKGND is answered without erasing anything.
    HBRUSH fill = ::CreateSolidBrush(Ref(MENU_BACKGROUND));
    ::FillRect(dc, &r, fill);
    ::DeleteObject(fill);
    // The gradient colours of the skinned menus as a two-tone frame.
    HBRUSH outer = ::CreateSolidBrush(Ref(MENU_GRADIENT_TOP));
    ::FrameRect(dc, &r, outer);
    ::DeleteObject(outer);
    // One pixel inside the outer frame, so the two lines lie side by side.
    RECT inner = r;
    ::InflateRect(&inner, -1, -1);
    HBRUSH innerBrush = ::CreateSolidBrush(Ref(MENU_GRADIENT_BOTTOM));
    ::FrameRect(dc, &inner, innerBrush);
    ::DeleteObject(innerBrush);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Ref(MENU_TEXT));
    HGDIOBJ old = ::SelectObject(dc, m_font);
    ::DrawTextW(dc, m_text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::EndPaint(m_hwnd, &ps);
}

LRESULT CALLBACK OsdWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for messages that arrive before WM_NCCREATE; those go on to the default handling.
    auto* self = reinterpret_cast<OsdWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
        case WM_PAINT:
            if (self) {
                self->Paint();
                return 0;
            }
            break;
        case WM_ERASEBKGND: return 1;
        case WM_TIMER:
            if (self && wParam == OSD_TIMER) {
                self->Step();
                return 0;
            }
            break;
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_NCHITTEST: return HTTRANSPARENT;
        default: break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace kdx::win
