// KDX_Lumo.exe: companion program of the KORVIX3 gaming mouse.
#include <windows.h>

#include "app/win32/app.h"

namespace {
kdx::win::CKDX_LumoApp theApp;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    kdx::fw::RunApplication();
    // The worker threads are neither stopped nor joined: end the process now.
    ::ExitProcess(0);
}
