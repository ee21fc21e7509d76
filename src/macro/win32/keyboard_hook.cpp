#include "macro/win32/keyboard_hook.h"

#include "base/program.h"

namespace kdx::win {
namespace {

HHOOK g_keyboardHook = nullptr;

}  // namespace

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM kind, LPARAM record) {
    if (code < 0) return ::CallNextHookEx(nullptr, code, kind, record);
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(record);
    // Looked up on every key: the window is the one a second instance finds
    // too, and it may have been re-created since the hook was installed.
    if (HWND window = ::FindWindowW(nullptr, PRODUCT_NAME.c_str()))
        ::PostMessageW(window, static_cast<UINT>(kind), key->vkCode, 0);
    // Swallowed: while recording, no other window sees the keyboard.
    return 1;
}

bool Win32KeyboardHook::Installed() const { return g_keyboardHook != nullptr; }

void Win32KeyboardHook::Install() {
    g_keyboardHook = ::SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHookProc, ::GetModuleHandleW(nullptr), 0);
}

void Win32KeyboardHook::Remove() {
    if (g_keyboardHook != nullptr) ::UnhookWindowsHookEx(g_keyboardHook);
    g_keyboardHook = nullptr;
}

Win32KeyboardHook& Win32KeyboardHook::Instance() {
    static Win32KeyboardHook hook;
    return hook;
}

}  // namespace kdx::win
