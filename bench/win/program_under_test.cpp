#include "program_under_test.h"

namespace kdx::bench {

std::wstring ModuleFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

std::wstring ProgramPath() {
    // The laid-out folder of this build's own architecture.
#ifdef _WIN64
    const wchar_t* folder = L"KDX_Lumo";
#else
    const wchar_t* folder = L"KDX_Lumo-i686";
#endif
    wchar_t path[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"KDX_BENCH_PROGRAM", path, MAX_PATH) == 0)
        ::GetFullPathNameW((ModuleFolder() + L"\\..\\..\\out\\" + folder + L"\\KDX_Lumo.exe").c_str(), MAX_PATH,
                           path, nullptr);
    return path;
}

bool CopyFolder(const std::wstring& from, const std::wstring& to) {
    ::CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((from + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyFolder(from + L"\\" + name, to + L"\\" + name) && ok;
        else
            ok = ::CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) != FALSE && ok;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return ok;
}

void RemoveFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveFolder(path);
            else ::DeleteFileW(path.c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

HWND WaitForWindow(const wchar_t* title, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        if (HWND w = ::FindWindowW(nullptr, title)) return w;
        ::Sleep(100);
    }
    return nullptr;
}

}  // namespace kdx::bench
