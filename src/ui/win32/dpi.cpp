/*
 * Finds out the display scale by trying the newest system function first and older ones after it.
 * The newer functions are looked up by name at run time, so the program still starts where the
 * DLLs lack them. EnableDpiAwareness belongs before the first window, since the system fixes the
 * awareness of a process early. WindowDpi falls back on MonitorDpi, and that on the screen's
 * device context and at last on 96.
 */
#include "ui/win32/dpi.h"

#include <string>

namespace kdx::win {

namespace {

// user32 is linked, so always there; shcore (Windows 8.1 and later) is
// loaded from the system folder on the first look-up, and a failure is kept
// too, so that Windows 7 does not search the disk for it again and again.
HMODULE Module(bool shcore) {
    if (!shcore) return ::GetModuleHandleW(L"user32.dll");
    static const HMODULE library = LoadSystemLibrary(L"shcore.dll");
    return library;
}

template <typename F>
F Lookup(bool shcore, const char* name) {
    HMODULE m = Module(shcore);
    if (m == nullptr) return nullptr;
    // The step through void* keeps compilers from warning about a cast between unrelated function
    // types.
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
}

constexpr bool USER32 = false, SHCORE = true;

// DPI_AWARENESS_CONTEXT values and the shcore enums, for headers that lack them.
const HANDLE CONTEXT_PER_MONITOR_V2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
constexpr int PROCESS_PER_MONITOR_AWARE = 2;
constexpr int MONITOR_DPI_EFFECTIVE = 0;

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // When the buffer is too small the call returns the size it needs and leaves no usable path,
    // so such a length counts as failure, like 0.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::wstring path(folder, length);
    if (path.back() != L'\\') path += L'\\';
    path += name;
    return ::LoadLibraryW(path.c_str());
}

void EnableDpiAwareness() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    using SetAwareness = HRESULT(WINAPI*)(int);
    using SetAware = BOOL(WINAPI*)();
    if (auto set = Lookup<SetContext>(USER32, "SetProcessDpiAwarenessContext")) {
        // Access denied means the awareness was set already, for instance by the manifest. The
        // older calls could not change it either, so the search ends here.
        if (set(CONTEXT_PER_MONITOR_V2) || ::GetLastError() == ERROR_ACCESS_DENIED) return;
    }
    if (auto set = Lookup<SetAwareness>(SHCORE, "SetProcessDpiAwareness")) {
        const HRESULT hr = set(PROCESS_PER_MONITOR_AWARE);
        if (SUCCEEDED(hr) || hr == E_ACCESSDENIED) return;
    }
    if (auto set = Lookup<SetAware>(USER32, "SetProcessDPIAware")) set();
}

UINT WindowDpi(HWND hwnd) {
    using ForWindow = UINT(WINAPI*)(HWND);
    if (hwnd != nullptr) {
        if (auto get = Lookup<ForWindow>(USER32, "GetDpiForWindow")) {
            const UINT dpi = get(hwnd);
            // 0 means the window handle was not valid; the monitor is asked instead.
            if (dpi != 0) return dpi;
        }
        return MonitorDpi(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
    }
    return MonitorDpi(nullptr);
}

UINT MonitorDpi(HMONITOR monitor) {
    using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    if (monitor != nullptr) {
        if (auto get = Lookup<ForMonitor>(SHCORE, "GetDpiForMonitor")) {
            UINT x = 0, y = 0;
            if (SUCCEEDED(get(monitor, MONITOR_DPI_EFFECTIVE, &x, &y)) && y != 0) return y;
        }
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96u;
}

UINT SystemScaleDpi() {
    // The primary monitor has its top left corner at (0, 0), so this point always falls on it.
    const POINT origin{0, 0};
    return MonitorDpi(::MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY));
}

int NotificationIconSize(UINT dpi) {
    using ForDpi = int(WINAPI*)(int, UINT);
    if (auto get = Lookup<ForDpi>(USER32, "GetSystemMetricsForDpi")) {
        const int size = get(SM_CXSMICON, dpi);
        if (size > 0) return size;
    }
    // Without the system's own figure the usual 16 pixels are scaled: 24 at 144 DPI.
    return AtDpi(16, dpi);
}

HICON LoadProgramIcon(int resourceId, bool large, UINT dpi) { return LoadProgramIconAt(resourceId, AtDpi(large ? 32 : 16, dpi)); }

HICON LoadProgramIconAt(int resourceId, int size) {
    // Loaded without LR_SHARED, so each call makes a new icon.
    return static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_ICON, size, size, 0));
}

}  // namespace kdx::win
