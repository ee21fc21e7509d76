#include "platform/win32/foreground_win32.h"

#include <windows.h>

#include <vector>

namespace kdx::win {
namespace {

HWND WindowOf(uint64_t window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

long TokenIntegrity(HANDLE token) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    if (size == 0) return -1;
    std::vector<BYTE> buffer(size);
    if (!::GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) return -1;
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
    const DWORD count = *::GetSidSubAuthorityCount(label->Label.Sid);
    if (count == 0) return -1;
    return static_cast<long>(*::GetSidSubAuthority(label->Label.Sid, count - 1));
}

}  // namespace

long IntegrityLevelOf(unsigned long processId) {
    HANDLE process = processId == 0 ? ::GetCurrentProcess()
                                    : ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return -1;
    HANDLE token = nullptr;
    long level = -1;
    if (::OpenProcessToken(process, TOKEN_QUERY, &token)) {
        level = TokenIntegrity(token);
        ::CloseHandle(token);
    }
    if (processId != 0) ::CloseHandle(process);
    return level;
}

uint64_t Win32Foreground::ForegroundWindow() {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(::GetForegroundWindow()));
}

bool Win32Foreground::RefusesInput(uint64_t window) {
    DWORD processId = 0;
    if (!::GetWindowThreadProcessId(WindowOf(window), &processId) || processId == 0) return false;
    static const long own = IntegrityLevelOf(0);
    const long theirs = IntegrityLevelOf(processId);
    // Unknown either way: no warning (the input goes out all the same).
    return own >= 0 && theirs > own;
}

std::wstring Win32Foreground::ProgramOf(uint64_t window) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(WindowOf(window), &processId);
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return std::wstring();
    std::wstring path(MAX_PATH * 4, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    const BOOL ok = ::QueryFullProcessImageNameW(process, 0, path.data(), &length);
    ::CloseHandle(process);
    if (!ok) return std::wstring();
    path.resize(length);
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace kdx::win
