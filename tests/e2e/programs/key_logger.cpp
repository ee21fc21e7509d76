// Notes every key and mouse button that reaches the system's input, as the
// end-to-end tests need to see what a macro typed: a low-level keyboard and
// mouse hook appends one line per event to the file named on its command
// line ("down 41", "up A0", "down mouse-left", ...), and keeps a small window
// in front so that the keys have somewhere harmless to go.
#include <windows.h>

#include <cstdio>

namespace {

FILE* g_log = nullptr;

void Note(const char* what, const char* name) {
    if (g_log == nullptr) return;
    std::fprintf(g_log, "%s %s\n", what, name);
    std::fflush(g_log);
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        char name[8];
        std::snprintf(name, sizeof name, "%02X", static_cast<unsigned>(key->vkCode & 0xFF));
        Note(message == WM_KEYUP || message == WM_SYSKEYUP ? "up" : "down", name);
    }
    return ::CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        switch (message) {
            case WM_LBUTTONDOWN: Note("down", "mouse-left"); break;
            case WM_LBUTTONUP: Note("up", "mouse-left"); break;
            case WM_RBUTTONDOWN: Note("down", "mouse-right"); break;
            case WM_RBUTTONUP: Note("up", "mouse-right"); break;
            case WM_MBUTTONDOWN: Note("down", "mouse-middle"); break;
            case WM_MBUTTONUP: Note("up", "mouse-middle"); break;
            default: break;
        }
    }
    return ::CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    g_log = _wfopen(commandLine, L"a");
    if (g_log == nullptr) return 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"KdxKeyLogger";
    ::RegisterClassW(&wc);
    ::CreateWindowExW(0, wc.lpszClassName, L"key_logger", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 600, 240, 120, nullptr,
                      nullptr, instance, nullptr);
    HHOOK keys = ::SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, instance, 0);
    HHOOK mouse = ::SetWindowsHookExW(WH_MOUSE_LL, MouseHook, instance, 0);
    Note("ready", keys != nullptr && mouse != nullptr ? "hooks" : "no-hooks");
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (keys) ::UnhookWindowsHookEx(keys);
    if (mouse) ::UnhookWindowsHookEx(mouse);
    std::fclose(g_log);
    return 0;
}
