/*
 * Chooses between two folder names by string work alone, asking the system nothing.
 */
#include "platform/system_programs.h"

namespace kdx {

std::wstring SysnativeFolder(const std::wstring& windowsFolder) { return windowsFolder + L"\\Sysnative"; }

std::wstring SystemProgramsFolder(const std::wstring& systemFolder, const std::wstring& windowsFolder,
                                  bool runsUnderWow64, bool sysnativeExists) {
    // An empty windowsFolder would yield "\Sysnative", relative to the current drive's root, so it
    // falls back.
    if (runsUnderWow64 && sysnativeExists && !windowsFolder.empty()) return SysnativeFolder(windowsFolder);
    return systemFolder;
}

}  // namespace kdx
