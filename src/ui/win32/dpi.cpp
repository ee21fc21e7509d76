#include "ui/win32/dpi.h"

namespace kdx::win {

namespace {

template <typename F>
F Lookup(const wchar_t* module, const char* name) {
    HMODULE m = ::GetModuleHandleW(module);
    if (m == nullptr) m = ::LoadLibraryW(module);
    if (m == nullptr) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
}

// DPI_AWARENESS_CONTEXT values and the shcore enums, for headers that lack them.
const HANDLE CONTEXT_PER_MONITOR_V2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
constexpr int PROCESS_PER_MONITOR_AWARE = 2;
constexpr int MONITOR_DPI_EFFECTIVE = 0;

}  // namespace

void EnableDpiAwareness() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    using SetAwareness = HRESULT(WINAPI*)(int);
    using SetAware = BOOL(WINAPI*)();
    if (auto set = Lookup<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        if (set(CONTEXT_PER_MONITOR_V2) || ::GetLastError() == ERROR_ACCESS_DENIED) return;
    }
    if (auto set = Lookup<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
        const HRESULT hr = set(PROCESS_PER_MONITOR_AWARE);
        if (SUCCEEDED(hr) || hr == E_ACCESSDENIED) return;
    }
    if (auto set = Lookup<SetAware>(L"user32.dll", "SetProcessDPIAware")) set();
}

UINT WindowDpi(HWND hwnd) {
    using ForWindow = UINT(WINAPI*)(HWND);
    if (hwnd != nullptr) {
        if (auto get = Lookup<ForWindow>(L"user32.dll", "GetDpiForWindow")) {
            const UINT dpi = get(hwnd);
            if (dpi != 0) return dpi;
        }
        return MonitorDpi(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
    }
    return MonitorDpi(nullptr);
}

UINT MonitorDpi(HMONITOR monitor) {
    using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    if (monitor != nullptr) {
        if (auto get = Lookup<ForMonitor>(L"shcore.dll", "GetDpiForMonitor")) {
            UINT x = 0, y = 0;
            if (SUCCEEDED(get(monitor, MONITOR_DPI_EFFECTIVE, &x, &y)) && y != 0) return y;
        }
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96u;
}

HICON LoadProgramIcon(int resourceId, bool large, UINT dpi) {
    const int size = AtDpi(large ? 32 : 16, dpi);
    return static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_ICON, size, size, 0));
}

}  // namespace kdx::win
