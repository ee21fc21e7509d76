// Raw keyboard input to the main window while recording, the witness of the
// keyboard hook (macro/hook_witness.h): RIDEV_INPUTSINK, so that keys come
// also while another window is in front.
#pragma once

#include <windows.h>

#include <optional>

#include "macro/recorder.h"

namespace kdx::win {

class Win32RawKeyboard : public RawKeyboardPort {
public:
    void SetWindow(HWND window) { m_window = window; }
    bool Register() override;
    void Unregister() override;

private:
    HWND m_window = nullptr;
};

// The key a WM_INPUT carries (its lParam), at the message's time; nothing for
// input that is no keyboard key.
std::optional<WitnessKey> ReadRawKey(LPARAM input, DWORD messageTime);

}  // namespace kdx::win
