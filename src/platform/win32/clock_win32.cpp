#include "platform/win32/clock_win32.h"

#include <windows.h>
#include <mmsystem.h>

namespace kdx::win {

namespace {

int64_t Counter() {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

Win32Clock::Win32Clock() {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    frequency_ = f.QuadPart;
}

uint64_t Win32Clock::NowMs() { return ::GetTickCount64(); }

TimeOfDay Win32Clock::UtcTimeOfDay() {
    SYSTEMTIME t;
    ::GetSystemTime(&t);
    return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

void Win32Clock::Sleep(uint32_t ms) { ::Sleep(ms); }

void Win32Clock::SleepPrecise(uint32_t ms) {
    if (ms == 0) return;
    const int64_t deadline = Counter() + frequency_ * ms / 1000;
    // Coarse sleeps while more than two timer periods remain, then a spin up
    // to the deadline: a pause neither ends early nor overshoots by a timer
    // period. Yielding instead of spinning would hand the rest of the pause to
    // whatever else is runnable, for a whole time slice.
    for (;;) {
        const int64_t remaining = deadline - Counter();
        if (remaining <= 0) return;
        const int64_t remainingMs = remaining * 1000 / frequency_;
        if (remainingMs > 2) ::Sleep(static_cast<DWORD>(remainingMs - 2));
        else YieldProcessor();
    }
}

void Win32Clock::BeginPreciseTiming() {
    if (preciseDepth_++ == 0) ::timeBeginPeriod(1);
}

void Win32Clock::EndPreciseTiming() {
    if (--preciseDepth_ == 0) ::timeEndPeriod(1);
}

}  // namespace kdx::win
