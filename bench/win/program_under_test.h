// What the benchmarks that run the real KDX_Lumo.exe share: where it is, a
// copy of its folder to run from (so that its files can be changed and
// watched), and waiting for its window.
#pragma once

#include <windows.h>

#include <string>

namespace kdx::bench {

// The folder of this executable.
std::wstring ModuleFolder();
// KDX_BENCH_PROGRAM, or the laid-out folder's KDX_Lumo.exe beside this build
// of this build's architecture (..\..\out\KDX_Lumo-i686 or ..\..\out\KDX_Lumo).
std::wstring ProgramPath();

bool CopyFolder(const std::wstring& from, const std::wstring& to);
void RemoveFolder(const std::wstring& folder);

// The top-level window with this title, looked for every 100 ms; null when
// none came within the time.
HWND WaitForWindow(const wchar_t* title, DWORD timeoutMs);

}  // namespace kdx::bench
