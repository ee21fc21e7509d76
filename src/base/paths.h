// The program's fixed paths, all relative to the executable.
#pragma once

#include <string>

namespace kdx {

struct Paths {
    std::wstring appDir;      // folder of the executable, no trailing backslash
    std::wstring skinsDir;    // appDir + "\skins"
    std::wstring configPath;  // appDir + "\config.ini"
    std::wstring macroPath;   // appDir + "\Macro.dat"
};

// The executable's full path (at most 260 characters) cut before its last
// backslash; empty when there is none. "C:\KDX_Lumo.exe" gives "C:".
std::wstring AppDirFromModulePath(const std::wstring& modulePath);
Paths BuildPaths(const std::wstring& appDir);

// The program's name for message-box captions: the executable's file name
// without its extension.
std::wstring ProgramNameFromModulePath(const std::wstring& modulePath);

}  // namespace kdx
