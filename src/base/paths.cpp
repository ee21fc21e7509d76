#include "base/paths.h"

namespace kdx {

std::wstring AppDirFromModulePath(const std::wstring& modulePath) {
    const std::wstring path = modulePath.substr(0, 260);
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

Paths BuildPaths(const std::wstring& appDir) {
    return {appDir, appDir + L"\\skins", appDir + L"\\config.ini", appDir + L"\\Macro.dat"};
}

std::wstring ProgramNameFromModulePath(const std::wstring& modulePath) {
    const size_t slash = modulePath.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? modulePath : modulePath.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

}  // namespace kdx
