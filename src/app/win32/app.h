// The application object: single instance, global paths, the modal main window.
#pragma once

#include <windows.h>

#include "framework/win32/controls.h"

namespace kdx::win {

constexpr wchar_t INSTANCE_MUTEX_NAME[] = L"CKDX_LumoApp";

class CKDX_LumoApp : public fw::CWinApp {
public:
    CKDX_LumoApp();
    // Runs the main window modally; always false, so the program ends with it.
    BOOL InitInstance() override;

    const std::wstring& AppDir() const { return m_appDir; }

private:
    std::wstring m_modulePath;
    std::wstring m_appDir;
    HANDLE m_instanceMutex = nullptr;
};

}  // namespace kdx::win
