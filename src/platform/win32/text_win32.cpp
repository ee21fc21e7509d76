#include "platform/win32/text_win32.h"

#include <windows.h>

namespace kdx::win {

std::wstring ModulePath() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::wstring(buffer, n);
}

}  // namespace kdx::win
