// The system-wide low-level keyboard hook that takes the keyboard while a
// macro is recorded.
#pragma once

#include <windows.h>

#include "macro/recorder.h"

namespace kdx::win {

// Tells the witness of each key (hook_witness.h), then posts the key message
// to the main window (kind, virtual-key code, 0) and swallows the key; a key
// sent by a program goes on untouched unless such keys are taken. The window
// is looked up when the hook is installed, and again only when a post finds
// it gone (re-created).
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM kind, LPARAM record);

// The one hook of the process; runs its procedure on the installing thread.
class Win32KeyboardHook : public KeyboardHookPort {
public:
    bool Installed() const override;
    void Install() override;
    void Remove() override;
    void TakeInjected(bool take) override;

    // The witness the procedure tells of each key; none: no one is told.
    void Watch(HookWitness* witness);
    // For the end-to-end tests: removes the hook as Windows does when it
    // times out, without a word (the program still takes it for installed).
    void RemoveBehindTheProgramsBack();

    static Win32KeyboardHook& Instance();
};

}  // namespace kdx::win
