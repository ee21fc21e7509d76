#include "platform/win32/clock_win32.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>

namespace kdx::win {

namespace {

// Values of the newer system interfaces, which the program looks up at run
// time so that it still starts on systems without them.
constexpr DWORD TIMER_FLAG_HIGH_RESOLUTION = 0x2;
constexpr int PROCESS_INFO_POWER_THROTTLING = 4;
constexpr ULONG POWER_THROTTLING_VERSION = 1;
constexpr ULONG POWER_THROTTLING_IGNORE_TIMER_RESOLUTION = 0x4;

struct PowerThrottlingState {
    ULONG version;
    ULONG controlMask;
    ULONG stateMask;
};

int64_t Counter() {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// A looked-up function as the type it has; copied, since a cast between
// unrelated function types is not portable.
template <typename Fn>
Fn Lookup(const wchar_t* module, const char* name) {
    HMODULE handle = ::GetModuleHandleW(module);
    FARPROC proc = handle != nullptr ? ::GetProcAddress(handle, name) : nullptr;
    Fn fn = nullptr;
    static_assert(sizeof fn == sizeof proc);
    if (proc != nullptr) std::memcpy(&fn, &proc, sizeof fn);
    return fn;
}

}  // namespace

Win32Clock::Win32Clock(PreciseWait wait) {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    frequency_ = f.QuadPart;
    setProcessInformation_ = Lookup<SetProcessInformationFn>(L"kernel32.dll", "SetProcessInformation");
    if (wait == PreciseWait::SleepAndSpin) return;
    const auto create = Lookup<CreateTimerFn>(L"kernel32.dll", "CreateWaitableTimerExW");
    if (create == nullptr) return;
    // Systems that know the function but not the flag refuse the timer.
    timer_ = create(nullptr, nullptr, TIMER_FLAG_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (timer_ != nullptr) createTimer_ = create;
}

Win32Clock::~Win32Clock() {
    if (timer_ != nullptr) ::CloseHandle(timer_);
}

uint64_t Win32Clock::NowMs() { return ::GetTickCount64(); }

TimeOfDay Win32Clock::UtcTimeOfDay() {
    SYSTEMTIME t;
    ::GetSystemTime(&t);
    return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

void Win32Clock::Sleep(uint32_t ms) { ::Sleep(ms); }

// Why the precise pause is built this way. A pause must neither end early
// nor overshoot by a timer period. Sleep ends on the system's timer tick,
// which is 15.6 ms unless timeBeginPeriod(1) raises the resolution; but
// Windows 11 no longer grants that resolution to a process whose window is
// hidden or minimised -- and the tray is where this program lives while
// macros play -- so each Sleep could end a whole tick late. Hence:
// - a high-resolution waitable timer (CreateWaitableTimerExW with
//   CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, Windows 10 1803 and later), which
//   keeps its precision whatever the timer resolution, waits for all but the
//   last half millisecond;
// - while a macro plays the process also opts out of timer-resolution
//   throttling, so that Sleep and the fallback below keep the 1 ms tick;
// - the last half millisecond is spun on the performance counter: too short
//   to cost much processor time, long enough to absorb the timer's jitter;
//   the timer is set early by its own measured lateness (at most a
//   millisecond), since some systems' timers end a little late every time.
// Without the timer (Windows 7 to 10 1709), Sleep waits while more than two
// timer periods remain and the rest is spun, as before. Yielding instead of
// spinning would hand the rest of the pause to whatever else is runnable, for
// a whole time slice.
void Win32Clock::SleepPrecise(uint32_t ms) {
    if (ms == 0) return;
    const int64_t deadline = Counter() + frequency_ * ms / 1000;
    if (createTimer_ != nullptr) WaitOnTimer(deadline);
    else SleepAndSpin(deadline);
}

void Win32Clock::WaitOnTimer(int64_t deadline) {
    const int64_t spin = frequency_ / 2000;
    // The timer is asked to end early by its own usual lateness, so that
    // the spin after it stays about half a millisecond.
    const int64_t early = lateness_.load();
    HANDLE timer = nullptr;
    bool own = false;
    if (!timerBusy_.exchange(true)) {
        timer = timer_;
    } else {
        timer = createTimer_(nullptr, nullptr, TIMER_FLAG_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        own = true;
    }
    for (;;) {
        const int64_t now = Counter();
        const int64_t remaining = deadline - now - spin - early;
        if (remaining <= 0 || timer == nullptr) break;
        // Relative due time, in units of 100 ns.
        LARGE_INTEGER due;
        due.QuadPart = -(remaining * 10000000 / frequency_);
        if (due.QuadPart >= 0) break;
        if (!::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) break;
        if (::WaitForSingleObject(timer, INFINITE) != WAIT_OBJECT_0) break;
        // A smoothed lateness, each sample bounded so that one wake-up
        // delayed by other work does not make later pauses spin long.
        int64_t late = Counter() - (now + remaining);
        late = late < 0 ? 0 : late > 2 * spin ? 2 * spin : late;
        lateness_ = (3 * lateness_.load() + late) / 4;
    }
    if (own) {
        if (timer != nullptr) ::CloseHandle(timer);
    } else {
        timerBusy_ = false;
    }
    while (deadline - Counter() > 0) YieldProcessor();
}

void Win32Clock::SleepAndSpin(int64_t deadline) {
    for (;;) {
        const int64_t remaining = deadline - Counter();
        if (remaining <= 0) return;
        const int64_t remainingMs = remaining * 1000 / frequency_;
        if (remainingMs > 2) ::Sleep(static_cast<DWORD>(remainingMs - 2));
        else YieldProcessor();
    }
}

void Win32Clock::OptOutOfTimerThrottling(bool optOut) {
    if (setProcessInformation_ == nullptr) return;
    // Control bit set with the state bit clear: timer resolution requests are
    // honoured even while the window is hidden. Both clear: the system decides again.
    PowerThrottlingState state{POWER_THROTTLING_VERSION, optOut ? POWER_THROTTLING_IGNORE_TIMER_RESOLUTION : 0u, 0u};
    setProcessInformation_(::GetCurrentProcess(), PROCESS_INFO_POWER_THROTTLING, &state, sizeof state);
}

void Win32Clock::BeginPreciseTiming() {
    if (preciseDepth_++ == 0) {
        OptOutOfTimerThrottling(true);
        ::timeBeginPeriod(1);
    }
}

void Win32Clock::EndPreciseTiming() {
    if (--preciseDepth_ == 0) {
        ::timeEndPeriod(1);
        OptOutOfTimerThrottling(false);
    }
}

}  // namespace kdx::win
