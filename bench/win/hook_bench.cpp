// The recorder's keyboard hook procedure, per key: as it was (the main
// window looked up with FindWindowW on every key) and as it is (the window
// looked up once per recording, the witness told of the key), on a desktop
// with some fifty other top-level windows. The procedure is called directly,
// as the system calls it; the posted messages are taken off the queue
// between keys in both runs alike.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "base/program.h"
#include "bench_registry.h"
#include "macro/hook_witness.h"
#include "macro/win32/keyboard_hook.h"

namespace kdx {
namespace {

// The procedure before the window was kept: the lookup on every key.
LRESULT CALLBACK LookupEveryKeyProc(int code, WPARAM kind, LPARAM record) {
    if (code < 0) return ::CallNextHookEx(nullptr, code, kind, record);
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(record);
    if (HWND window = ::FindWindowW(nullptr, PRODUCT_NAME.c_str()))
        ::PostMessageW(window, static_cast<UINT>(kind), key->vkCode, 0);
    return 1;
}

void Drain() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
}

double TimeProc(const char* label, HOOKPROC proc) {
    KBDLLHOOKSTRUCT key{};
    key.scanCode = 0x1E;
    constexpr int KEYS = 20000;
    int n = 0;
    return bench::TimePerOp(label, KEYS, [&] {
        key.vkCode = 'A';
        key.time = ::GetTickCount();
        proc(HC_ACTION, (n & 1) ? WM_KEYUP : WM_KEYDOWN, reinterpret_cast<LPARAM>(&key));
        if (++n % 500 == 0) Drain();
    });
}

void HookBench() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KdxHookBench";
    ::RegisterClassW(&wc);
    std::vector<HWND> others;
    for (int i = 0; i < 50; ++i)
        others.push_back(::CreateWindowW(wc.lpszClassName, (L"other " + std::to_wstring(i)).c_str(), WS_OVERLAPPED, 0,
                                         0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr));
    HWND main = ::CreateWindowW(wc.lpszClassName, PRODUCT_NAME.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);

    const double before = TimeProc("hook: per key, window looked up each key", &LookupEveryKeyProc);

    win::Win32KeyboardHook& hook = win::Win32KeyboardHook::Instance();
    HookWitness witness;
    witness.Start();
    hook.Watch(&witness);
    hook.Install();  // looks the window up once
    const double after = TimeProc("hook: per key, window kept, witness told", &win::KeyboardHookProc);
    hook.Remove();
    hook.Watch(nullptr);
    std::printf("%-48s %12.1f x\n", "hook: before / after", after > 0 ? before / after : 0.0);

    Drain();
    ::DestroyWindow(main);
    for (HWND w : others) ::DestroyWindow(w);
}

const bench::Registrar kRegistrar("hook", HookBench);

}  // namespace
}  // namespace kdx
