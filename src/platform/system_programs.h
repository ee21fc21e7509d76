// Where the system's own programs (cmd.exe, calc.exe) are started from. A
// 32-bit program on 64-bit Windows (WOW64) that names System32 is sent to
// SysWOW64, whose 32-bit tools see a redirected system folder; Sysnative is
// the name under which such a program reaches the real one.
#pragma once

#include <string>

namespace kdx {

// `systemFolder` as GetSystemDirectoryW gives it, `windowsFolder` as
// GetWindowsDirectoryW does (neither with a trailing backslash); Sysnative
// when the program runs under WOW64 and the system has it (Windows Vista and
// later), otherwise the system folder.
std::wstring SystemProgramsFolder(const std::wstring& systemFolder, const std::wstring& windowsFolder,
                                  bool runsUnderWow64, bool sysnativeExists);

// windowsFolder + "\Sysnative".
std::wstring SysnativeFolder(const std::wstring& windowsFolder);

}  // namespace kdx
