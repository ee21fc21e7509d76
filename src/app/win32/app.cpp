#include "app/win32/app.h"

#include <commctrl.h>
#include <gdiplus.h>

#include <memory>

#include "app/program.h"
#include "app/win32/main_dlg.h"
#include "app/win32/ports_win32.h"
#include "platform/win32/text_win32.h"

#if __has_include("config/win32/profile_file_win32.h")
#include "config/win32/profile_file_win32.h"
#define KDX_HAVE_WIN32_PROFILE 1
#endif
#if __has_include("device/win32/device_environment_win32.h")
#include "device/win32/device_environment_win32.h"
#define KDX_HAVE_DEVICE_ENV 1
#endif
#if __has_include("platform/win32/input_win32.h") && __has_include("platform/win32/launcher_win32.h") && \
    __has_include("platform/win32/clock_win32.h")
#include "platform/win32/clock_win32.h"
#include "platform/win32/input_win32.h"
#include "platform/win32/launcher_win32.h"
#define KDX_HAVE_SYSTEM_ADAPTERS 1
#endif

namespace kdx::win {

namespace {

#ifndef KDX_HAVE_SYSTEM_ADAPTERS
class BasicClock : public ClockPort {
public:
    uint64_t NowMs() override { return ::GetTickCount64(); }
    TimeOfDay UtcTimeOfDay() override {
        SYSTEMTIME t;
        ::GetSystemTime(&t);
        return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
    }
    void Sleep(uint32_t ms) override { ::Sleep(ms); }
};
#endif

#ifndef KDX_HAVE_WIN32_PROFILE
class NoProfileFile : public ProfileFilePort {
public:
    std::wstring Read(const std::wstring&, const std::wstring&, const std::wstring&, size_t) override { return {}; }
    bool Write(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&) override { return false; }
    bool Exists(const std::wstring& file) override { return ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }
};
#endif

}  // namespace

CKDX_LumoApp::CKDX_LumoApp() {
    m_modulePath = ModulePath();
    m_appDir = AppDirFromModulePath(m_modulePath);
}

BOOL CKDX_LumoApp::InitInstance() {
    m_instanceMutex = ::CreateMutexW(nullptr, FALSE, INSTANCE_MUTEX_NAME);
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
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
#ifdef KDX_HAVE_WIN32_PROFILE
    program->ports.files = new Win32ProfileFile;
#else
    program->ports.files = new NoProfileFile;
#endif
#ifdef KDX_HAVE_SYSTEM_ADAPTERS
    program->ports.clock = new Win32Clock;
    program->ports.input = new Win32Input;
    program->ports.launcher = new Win32Launcher;
#else
    program->ports.clock = new BasicClock;
#endif
#ifdef KDX_HAVE_DEVICE_ENV
    DeviceEnvironment* devices = CreateDeviceEnvironment();
    program->ports.hid = &devices->Bus();
#endif

    auto* dialog = new CKDX_LumoDlg(*program, *ui);
    m_pMainWnd = dialog;
    dialog->DoModal();
    return FALSE;
}

}  // namespace kdx::win
