#include "config/win32/profile_file_win32.h"

#include <windows.h>

#include <climits>
#include <vector>

namespace kdx::win {

std::wstring Win32ProfileFile::Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                                    size_t bufferSize) {
    if (bufferSize == 0) return std::wstring();
    const DWORD size = bufferSize > INT_MAX ? INT_MAX : static_cast<DWORD>(bufferSize);
    std::vector<wchar_t> buffer(size, L'\0');
    const DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer.data(), size, file.c_str());
    return std::wstring(buffer.data(), n < size ? n : size - 1);
}

bool Win32ProfileFile::Write(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                             const std::wstring& value) {
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

bool Win32ProfileFile::Exists(const std::wstring& file) {
    return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace kdx::win
