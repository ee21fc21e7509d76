// Looks into and nudges another program's window for the end-to-end tests.
//
//   window_probe dpi TITLE DPI X Y     sends WM_DPICHANGED as Windows does when
//                                      the window reaches a monitor of that
//                                      scale: the suggested rectangle (at X, Y)
//                                      lies in the window's own process
//   window_probe text TITLE ID         prints the text of child control ID
//   window_probe cursel TITLE ID       prints the selected line of list ID
//   window_probe command TITLE ID      posts command ID to the window, as its
//                                      tray menu does
//   window_probe dpi TITLE DPI null    WM_DPICHANGED without a rectangle
//   window_probe send TITLE MSG WP LP [MSG WP LP]...
//                                      sends the messages one right after the
//                                      other (numbers: decimal or 0x hex) and
//                                      prints their results
//   window_probe post TITLE MSG WP LP  posts the message and returns at once (one
//                                      that opens a menu, whose loop a send would
//                                      wait for)
//   window_probe visible TITLE         prints 1 when the window is visible
//                                      and not minimised, else 0
//   window_probe keys TITLE VK...      presses and releases each virtual key
//                                      (decimal or 0x hex) with SendInput, as
//                                      a program sends keys (TITLE need only
//                                      exist)
//   window_probe centre TITLE ID       prints the screen point "X Y" at the
//                                      middle of child control ID, for a click
//
// Exit status 0 on success, 1 when the window or the control is not there.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int SendDpiChangeWithoutRectangle(HWND window, int dpi) {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0, SMTO_ABORTIFHUNG, 10000, &result) != 0
               ? 0
               : 1;
}

int SendDpiChange(HWND window, int dpi, int x, int y) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (process == nullptr) return 1;
    // The size is the window's own business: it takes its skin's size.
    const RECT suggested{x, y, x + 100, y + 100};
    void* remote = ::VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    int status = 1;
    if (remote != nullptr && ::WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr)) {
        DWORD_PTR result = 0;
        if (::SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote),
                                  SMTO_ABORTIFHUNG, 10000, &result) != 0)
            status = 0;
    }
    // Left allocated: the window may still be using it for a moment, and a
    // few bytes of a test run do not matter.
    ::CloseHandle(process);
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_probe dpi|text|cursel|command|send|post|visible|keys|centre TITLE ...\n");
        return 2;
    }
    const std::wstring verb = argv[1];
    HWND window = ::FindWindowW(nullptr, argv[2]);
    if (window == nullptr) return 1;
    if (verb == L"visible") {
        std::printf("%d\n", ::IsWindowVisible(window) && !::IsIconic(window) ? 1 : 0);
        return 0;
    }
    if (verb == L"keys" && argc >= 4) {
        for (int i = 3; i < argc; ++i) {
            INPUT in[2] = {};
            in[0].type = in[1].type = INPUT_KEYBOARD;
            in[0].ki.wVk = in[1].ki.wVk = static_cast<WORD>(std::wcstoul(argv[i], nullptr, 0));
            in[1].ki.dwFlags = KEYEVENTF_KEYUP;
            if (::SendInput(2, in, sizeof(INPUT)) != 2) return 1;
            ::Sleep(60);
        }
        return 0;
    }
    if (verb == L"post" && argc == 6) {
        const auto number = [](const wchar_t* text) { return static_cast<UINT_PTR>(std::wcstoull(text, nullptr, 0)); };
        return ::PostMessageW(window, static_cast<UINT>(number(argv[3])), number(argv[4]),
                              static_cast<LPARAM>(number(argv[5])))
                   ? 0
                   : 1;
    }
    if (verb == L"send" && argc >= 6 && (argc - 3) % 3 == 0) {
        const auto number = [](const wchar_t* text) { return static_cast<UINT_PTR>(std::wcstoull(text, nullptr, 0)); };
        for (int i = 3; i + 2 < argc; i += 3) {
            DWORD_PTR result = 0;
            if (::SendMessageTimeoutW(window, static_cast<UINT>(number(argv[i])), number(argv[i + 1]),
                                      static_cast<LPARAM>(number(argv[i + 2])), SMTO_ABORTIFHUNG, 10000, &result) == 0)
                return 1;
            std::printf("%lld\n", static_cast<long long>(result));
        }
        return 0;
    }
    if (argc < 4) return 2;
    if (verb == L"dpi" && argc == 6)
        return SendDpiChange(window, _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]));
    if (verb == L"dpi" && argc == 5 && std::wstring(argv[4]) == L"null")
        return SendDpiChangeWithoutRectangle(window, _wtoi(argv[3]));
    if (verb == L"command")
        return ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(_wtoi(argv[3]), 0), 0) ? 0 : 1;
    HWND control = ::GetDlgItem(window, _wtoi(argv[3]));
    if (control == nullptr) return 1;
    if (verb == L"text") {
        wchar_t text[1024] = {};
        // WM_GETTEXT, not GetWindowText: across processes only the message
        // asks the control itself.
        ::SendMessageW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
        std::printf("%ls\n", text);
        return 0;
    }
    if (verb == L"centre") {
        RECT r;
        if (!::GetWindowRect(control, &r)) return 1;
        std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return 0;
    }
    if (verb == L"cursel") {
        std::printf("%d\n", static_cast<int>(::SendMessageW(control, LB_GETCURSEL, 0, 0)));
        return 0;
    }
    return 2;
}
