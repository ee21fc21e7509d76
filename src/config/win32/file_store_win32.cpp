#include "config/win32/file_store_win32.h"

#include <windows.h>

#include "config/file_replace.h"

namespace kdx::win {

namespace {

using Result = FileStorePort::Result;

std::wstring TempOf(const std::wstring& path) { return TempPathOf(path, ::GetCurrentProcessId()); }

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Another program has the file open without sharing it (a scanner, a backup
// tool, an editor), has a range of it locked, or is replacing it: each
// passes in a moment. A lasting refusal (a read-only file) is found by
// MayWrite before any of these steps.
Result Failure(DWORD error) {
    switch (error) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_ACCESS_DENIED: return Result::Busy;
        default: return Result::Failed;
    }
}

uint64_t Ticks(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

}  // namespace

Result Win32FileStore::ReadWhole(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Result::Missing : Failure(error);
    }
    char chunk[16384];
    DWORD n = 0;
    bool ok = true;
    while ((ok = ::ReadFile(file, chunk, sizeof chunk, &n, nullptr) != FALSE) && n > 0) bytes.append(chunk, n);
    const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
    ::CloseHandle(file);
    if (ok) return Result::Ok;
    bytes.clear();
    return Failure(error);
}

bool Win32FileStore::Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result Win32FileStore::MayWrite(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Result::Missing : Failure(error);
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return Result::Failed;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Denied to a file that is not read-only: its permissions say no.
        return error == ERROR_ACCESS_DENIED ? Result::Failed : Failure(error);
    }
    ::CloseHandle(file);
    return Result::Ok;
}

Result Win32FileStore::WriteTemp(const std::wstring& path, const std::string& bytes) {
    HANDLE file = ::CreateFileW(TempOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failure(::GetLastError());
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(bytes.size() - done > 1u << 20 ? 1u << 20 : bytes.size() - done);
        ok = ::WriteFile(file, bytes.data() + done, chunk, &n, nullptr) != FALSE && n == chunk;
        done += n;
    }
    ok = ok && ::FlushFileBuffers(file) != FALSE;
    return ::CloseHandle(file) != FALSE && ok ? Result::Ok : Result::Failed;
}

Result Win32FileStore::ReplaceByTemp(const std::wstring& path) {
    if (::MoveFileExW(TempOf(path).c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE)
        return Result::Ok;
    return Failure(::GetLastError());
}

void Win32FileStore::RemoveTemp(const std::wstring& path) { ::DeleteFileW(TempOf(path).c_str()); }

Result Win32FileStore::RemoveFile(const std::wstring& path) {
    if (::DeleteFileW(path.c_str()) != FALSE) return Result::Ok;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Result::Ok : Failure(error);
}

void Win32FileStore::Pause(uint32_t ms) { ::Sleep(ms); }

std::vector<FileStorePort::Leftover> Win32FileStore::Leftovers(const std::wstring& path) {
    std::vector<Leftover> found;
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    WIN32_FIND_DATAW entry{};
    HANDLE search = ::FindFirstFileW((path + L".kdx*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const uint64_t written = Ticks(entry.ftLastWriteTime), at = Ticks(now);
        found.push_back({folder + entry.cFileName, at > written ? (at - written) / 10000 : 0});
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return found;
}

void Win32FileStore::RemoveLeftover(const std::wstring& leftover) { ::DeleteFileW(leftover.c_str()); }

bool Win32FileStore::RestoreLeftover(const std::wstring& leftover, const std::wstring& path) {
    // Without MOVEFILE_REPLACE_EXISTING: never over a file that came back.
    return ::MoveFileExW(leftover.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

uint32_t Win32FileStore::ProcessId() { return ::GetCurrentProcessId(); }

bool Win32FileStore::ProcessRunning(uint32_t processId) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

}  // namespace kdx::win
