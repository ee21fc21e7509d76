// Steps handed to the main window's thread (the activation prompt's blink):
// handed over from another thread, run on the window's, once at once and then
// from the window's timer after each pause, until a step says 0.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/win32/ports_win32.h"

namespace kdx::win {
namespace {

// A window that passes the two messages on to the port, as the main window does.
LRESULT CALLBACK StepsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* port = reinterpret_cast<Win32UiPort*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (port != nullptr && message == WM_RUN_STEPS) {
        port->RunPostedSteps();
        return 0;
    }
    if (port != nullptr && message == WM_TIMER && port->OnStepTimer(wParam)) return 0;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

class StepsWindow {
public:
    explicit StepsWindow(Win32UiPort& port) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = StepsWindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KdxStepsTestWindow";
        ::RegisterClassW(&wc);
        hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"steps", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&port));
        port.SetMainWindow(hwnd);
    }
    ~StepsWindow() { ::DestroyWindow(hwnd); }

    // Dispatches this thread's messages until `done` or the time is up.
    template <class Done>
    bool PumpUntil(Done done, DWORD ms) {
        const ULONGLONG end = ::GetTickCount64() + ms;
        while (!done()) {
            const ULONGLONG now = ::GetTickCount64();
            if (now >= end) return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        }
        return true;
    }

    HWND hwnd = nullptr;
};

TEST(UiPortStepsTest, StepsFromAnotherThreadRunOnTheWindowsThreadUntilOneSaysZero) {
    Win32UiPort port(L"steps test");
    StepsWindow window(port);
    const DWORD windowThread = ::GetCurrentThreadId();
    std::vector<DWORD> threads;
    std::vector<ULONGLONG> times;
    std::atomic<bool> handedOver{false};
    // Three steps 60 ms apart, then the end.
    std::thread other([&] {
        handedOver = port.RunSteps([&]() -> uint32_t {
            threads.push_back(::GetCurrentThreadId());
            times.push_back(::GetTickCount64());
            return times.size() < 4 ? 60 : 0;
        });
    });
    other.join();
    ASSERT_TRUE(handedOver);
    EXPECT_TRUE(threads.empty()) << "the caller's thread runs nothing";

    ASSERT_TRUE(window.PumpUntil([&] { return times.size() == 4; }, 5000));
    for (DWORD t : threads) EXPECT_EQ(t, windowThread);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 50u) << i;
    EXPECT_FALSE(window.PumpUntil([&] { return times.size() > 4; }, 300)) << "a step that says 0 is the last";
}

TEST(UiPortStepsTest, WithoutAWindowTheCallerIsToldToRunThemAnotherWay) {
    Win32UiPort port(L"steps test");
    bool ran = false;
    EXPECT_FALSE(port.RunSteps([&]() -> uint32_t {
        ran = true;
        return 0;
    }));
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kdx::win
