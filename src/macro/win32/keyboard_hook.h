// The system-wide low-level keyboard hook that takes the keyboard while a
// macro is recorded.
#pragma once

#include <windows.h>

#include "macro/recorder.h"

namespace kdx::win {

// Posts every key message to the window titled "KORVIX3" (kind, virtual-key
// code, 0) and swallows the key.
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM kind, LPARAM record);

// The one hook of the process; runs its procedure on the installing thread.
class Win32KeyboardHook : public KeyboardHookPort {
public:
    bool Installed() const override;
    void Install() override;
    void Remove() override;

    static Win32KeyboardHook& Instance();
};

}  // namespace kdx::win
