#include "config/win32/file_store_win32.h"

#include <windows.h>

#include <mutex>
#include <set>

namespace kdx::win {

namespace {

// Beside the file, named after the process so that two programs writing the
// same file (the program and kdxctl) never share one.
std::wstring TempPathOf(const std::wstring& path) {
    return path + L".kdx" + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
}

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A process that died between writing its temporary file and moving it into
// place left it behind. Any such file older than a minute is nobody's work in
// progress (a replacement takes milliseconds): it goes, once per file and run.
void RemoveStaleTemps(const std::wstring& path) {
    static std::mutex mutex;
    static std::set<std::wstring>* cleaned = new std::set<std::wstring>;
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!cleaned->insert(path).second) return;
    }
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const ULONGLONG minute = 60ull * 10000000ull;
    const auto ticks = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((path + L".kdx*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && ticks(now) > ticks(found.ftLastWriteTime) + minute)
            ::DeleteFileW((folder + found.cFileName).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

}  // namespace

FileStorePort::ReadResult Win32FileStore::ReadWhole(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                                : ReadResult::Failed;
    }
    char chunk[16384];
    DWORD n = 0;
    bool ok = true;
    while ((ok = ::ReadFile(file, chunk, sizeof chunk, &n, nullptr) != FALSE) && n > 0) bytes.append(chunk, n);
    ::CloseHandle(file);
    return ok ? ReadResult::Ok : ReadResult::Failed;
}

bool Win32FileStore::Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32FileStore::MayWrite(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}

bool Win32FileStore::WriteTemp(const std::wstring& path, const std::string& bytes) {
    RemoveStaleTemps(path);
    HANDLE file = ::CreateFileW(TempPathOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(bytes.size() - done > 1u << 20 ? 1u << 20 : bytes.size() - done);
        ok = ::WriteFile(file, bytes.data() + done, chunk, &n, nullptr) != FALSE && n == chunk;
        done += n;
    }
    ok = ok && ::FlushFileBuffers(file) != FALSE;
    return ::CloseHandle(file) != FALSE && ok;
}

bool Win32FileStore::ReplaceByTemp(const std::wstring& path) {
    return ::MoveFileExW(TempPathOf(path).c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           FALSE;
}

void Win32FileStore::RemoveTemp(const std::wstring& path) { ::DeleteFileW(TempPathOf(path).c_str()); }

}  // namespace kdx::win
