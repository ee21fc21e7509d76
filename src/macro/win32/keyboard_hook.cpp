#include "macro/win32/keyboard_hook.h"

#include "base/program.h"

namespace kdx::win {
namespace {

HHOOK g_keyboardHook = nullptr;
// All touched on the window's thread only: the procedure runs there.
HWND g_target = nullptr;
HookWitness* g_witness = nullptr;
bool g_takeInjected = false;

HWND FindMainWindow() { return ::FindWindowW(nullptr, PRODUCT_NAME.c_str()); }

void PostToMainWindow(UINT kind, WPARAM key) {
    if (g_target != nullptr && ::PostMessageW(g_target, kind, key, 0)) return;
    // Gone: the window was re-created since the hook was installed.
    g_target = FindMainWindow();
    if (g_target != nullptr) ::PostMessageW(g_target, kind, key, 0);
}

}  // namespace

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM kind, LPARAM record) {
    if (code < 0) return ::CallNextHookEx(nullptr, code, kind, record);
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(record);
    const bool injected = (key->flags & LLKHF_INJECTED) != 0;
    bool post = true;
    if (g_witness != nullptr) {
        const uint16_t scan = key->scanCode == 0 ? 0
                                                 : static_cast<uint16_t>((key->scanCode & 0xFF) |
                                                                         ((key->flags & LLKHF_EXTENDED) ? 0xE000 : 0));
        post = g_witness->OnHookKey(WitnessKey{static_cast<uint32_t>(kind), static_cast<uint8_t>(key->vkCode), scan,
                                               injected, key->time});
    }
    if (injected && !g_takeInjected) return ::CallNextHookEx(nullptr, code, kind, record);
    // A key the witness already handed over is swallowed, not posted again.
    if (post) PostToMainWindow(static_cast<UINT>(kind), key->vkCode);
    // Swallowed: while recording, no other window sees the keyboard.
    return 1;
}

bool Win32KeyboardHook::Installed() const { return g_keyboardHook != nullptr; }

void Win32KeyboardHook::Install() {
    // Once per recording (and per reinstall), not on every key.
    g_target = FindMainWindow();
    g_keyboardHook = ::SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHookProc, ::GetModuleHandleW(nullptr), 0);
}

void Win32KeyboardHook::Remove() {
    // Fails harmlessly for a hook Windows has already removed.
    if (g_keyboardHook != nullptr) ::UnhookWindowsHookEx(g_keyboardHook);
    g_keyboardHook = nullptr;
}

void Win32KeyboardHook::TakeInjected(bool take) { g_takeInjected = take; }

void Win32KeyboardHook::Watch(HookWitness* witness) { g_witness = witness; }

void Win32KeyboardHook::RemoveBehindTheProgramsBack() {
    if (g_keyboardHook != nullptr) ::UnhookWindowsHookEx(g_keyboardHook);
}

Win32KeyboardHook& Win32KeyboardHook::Instance() {
    static Win32KeyboardHook hook;
    return hook;
}

}  // namespace kdx::win
