// A plain application window for the end-to-end tests: started under several
// file names, it stands for the games and tools a user switches between. Its
// title is its own file name, so that xdotool can find each copy. Started
// as "front_window.exe X Y", its window is made at that place: a window moved
// by xdotool while Wine is still showing it can be put back where Wine first
// placed it.
//
// Wine 8 does not raise EVENT_SYSTEM_FOREGROUND when a window becomes the
// active one; this window raises it itself on activation, as Windows would
// for it, so that observers with an out-of-context WinEvent hook see the change.
#include <windows.h>

#include <cwchar>

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) ::NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, hwnd, OBJID_WINDOW, CHILDID_SELF);
            break;
        case WM_DESTROY: ::PostQuitMessage(0); return 0;
        default: break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    int x = 40;
    int y = 40;
    if (commandLine != nullptr && std::swscanf(commandLine, L"%d %d", &x, &y) != 2) {
        x = 40;
        y = 40;
    }
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"KdxFrontWindow";
    ::RegisterClassW(&wc);
    ::CreateWindowExW(0, wc.lpszClassName, name, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 320, 200, nullptr, nullptr,
                      instance, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
