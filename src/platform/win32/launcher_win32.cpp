#include "platform/win32/launcher_win32.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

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

std::wstring Win32Launcher::SystemFolder() {
    wchar_t buffer[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring folder(buffer, length);
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

}  // namespace kdx::win
