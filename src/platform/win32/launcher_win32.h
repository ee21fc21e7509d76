// Starting programs, opening shell folders and locking the workstation.
#pragma once

#include "platform/ports.h"

namespace kdx::win {

class Win32Launcher : public LauncherPort {
public:
    void OpenShellFolder(const std::wstring& target) override;
    void StartProgram(const std::wstring& commandLine, int show) override;
    void LockWorkstation() override;
    std::wstring SystemFolder() override;
};

}  // namespace kdx::win
