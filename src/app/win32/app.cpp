#include "app/win32/app.h"

#include <commctrl.h>
#include <gdiplus.h>

#include <memory>

#include "app/share/win32/share_win32.h"
#include "app/startup.h"
#include "base/program.h"
#include "app/win32/main_dlg.h"
#include "app/win32/ports_win32.h"
#include "config/profile_file.h"
#include "config/win32/file_store_win32.h"
#include "config/win32/code_page_codec_win32.h"
#include "device/win32/device_environment_win32.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/foreground_win32.h"
#include "platform/win32/input_win32.h"
#include "platform/win32/launcher_win32.h"
#include "platform/win32/text_win32.h"
#include "ui/win32/dpi.h"

namespace kdx::win {

CKDX_LumoApp::CKDX_LumoApp() {
    m_modulePath = ModulePath();
    m_appDir = AppDirFromModulePath(m_modulePath);
}

BOOL CKDX_LumoApp::InitInstance() {
    // Before any window: the program draws itself for each monitor's scale.
    EnableDpiAwareness();
    const StartOptions options = ParseCommandLine(::GetCommandLineW());
    m_instanceMutex = ::CreateMutexW(nullptr, FALSE, INSTANCE_MUTEX_NAME);
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        // A start with a file (a double-click on one) hands it to the
        // running program, which asks what to do with it. A start from the
        // tray switch (the sign-in start) leaves it as it is; any other
        // start shows it.
        if (!options.file.empty())
            ShareWin32::HandOver(options.file);
        else if (!options.tray)
            if (HWND running = ::FindWindowW(nullptr, PRODUCT_NAME.c_str())) ::ShowWindow(running, SW_RESTORE);
        ::CloseHandle(m_instanceMutex);
        return FALSE;
    }
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    Gdiplus::GdiplusStartupInput gdiplusInput;
    ULONG_PTR gdiplusToken = 0;
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);

    // Everything below lives until the process ends: the worker threads are
    // never joined, so nothing they use is ever freed.
    auto* program = new Program;
    program->paths.appDir = m_appDir;
    auto* ui = new Win32UiPort(ProgramNameFromModulePath(m_modulePath));
    program->ports.ui = ui;
    program->ports.threads = new Win32ThreadPort;
    // The profile API's own semantics (the system's ANSI code page for files
    // without a byte-order mark included), but each save one crash-safe
    // replacement of the file instead of a rewrite per key.
    auto* store = new Win32FileStore;
    program->ports.store = store;
    program->ports.files = new PortableProfileFile(*store, SystemAnsiCodec());
    program->ports.clock = new Win32Clock;
    program->ports.input = new Win32Input;
    program->ports.launcher = new Win32Launcher;
    program->ports.foreground = new Win32Foreground;
    DeviceEnvironment* devices = CreateDeviceEnvironment();
    program->ports.hid = &devices->Bus();

    auto* dialog = new CKDX_LumoDlg(*program, *ui, options);
    m_pMainWnd = dialog;
    dialog->DoModal();
    // The close sequence has closed the mouse's link: a test waiting to
    // count the handles left open is told now.
    devices->ProgramEnding();
    // However the window ended (closed, the mouse unplugged), the saves
    // sealed before it reach the disk before the process ends.
    program->saves.Flush(SAVE_FLUSH_AT_CLOSE_MS);
    return FALSE;
}

}  // namespace kdx::win
