#include "platform/win32/launcher_win32.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "platform/system_programs.h"

namespace kdx::win {

void Win32Launcher::OpenShellFolder(const std::wstring& target) {
    // Shell folders are opened through COM objects, which the calling thread
    // (the listener) must have initialised, apartment-threaded; once per
    // thread, left in place until the thread ends.
    static thread_local bool comInitialised = false;
    if (!comInitialised) {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        comInitialised = true;
    }
    ::ShellExecuteW(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32Launcher::StartProgram(const std::wstring& commandLine, int show) {
    // WinExec takes the command line in the system code page.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, commandLine.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return;
    std::string narrow(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, commandLine.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    ::WinExec(narrow.c_str(), static_cast<UINT>(show));
}

void Win32Launcher::LockWorkstation() { ::LockWorkStation(); }

namespace {

std::wstring Folder(UINT (WINAPI* get)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH] = {};
    const UINT length = get(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring folder(buffer, length);
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

}  // namespace

std::wstring Win32Launcher::SystemFolder() {
    const std::wstring system = Folder(::GetSystemDirectoryW);
    BOOL wow64 = FALSE;
    if (!::IsWow64Process(::GetCurrentProcess(), &wow64) || !wow64) return system;
    const std::wstring windows = Folder(::GetWindowsDirectoryW);
    // Sysnative is seen by 32-bit programs only, and only where the system has it.
    const bool sysnative = !windows.empty() && ::GetFileAttributesW(SysnativeFolder(windows).c_str()) != INVALID_FILE_ATTRIBUTES;
    return SystemProgramsFolder(system, windows, true, sysnative);
}

}  // namespace kdx::win
