// Display scale on Windows: the process's DPI awareness and the DPI of a
// window's monitor. Functions newer than Windows 7 are looked up at run time.
#pragma once

#include <windows.h>

namespace kdx::win {

// A library of the system folder, loaded by its full path: by a bare name the
// search would go on to the program's folder, the current folder and PATH
// where the system has no such library (shcore.dll on Windows 7), and a copy
// planted there would load. Null when the system folder has none.
HMODULE LoadSystemLibrary(const wchar_t* name);

// Per-monitor (V2 where there is one, else Windows 8.1's), else system-aware.
// The manifest asks for the same; this covers a loader that ignored it.
void EnableDpiAwareness();

// The DPI of the monitor the window is on (GetDpiForWindow), else the
// monitor's (GetDpiForMonitor), else the system's.
UINT WindowDpi(HWND hwnd);
// The DPI of a monitor (GetDpiForMonitor), else the system's.
UINT MonitorDpi(HMONITOR monitor);

// A length in 96-DPI pixels at `dpi`.
inline int AtDpi(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// The scale of the system as the notification area draws at it: the DPI of
// the primary monitor, where the taskbar's clock and icons are.
UINT SystemScaleDpi();
// The notification area's icon size (the small-icon size) at `dpi`.
int NotificationIconSize(UINT dpi);

// The program's icon at the small (16 at 96 DPI) or large (32) size of `dpi`.
// The caller owns it (DestroyIcon).
HICON LoadProgramIcon(int resourceId, bool large, UINT dpi);
// The program's icon at `size` pixels square.
HICON LoadProgramIconAt(int resourceId, int size);

}  // namespace kdx::win
