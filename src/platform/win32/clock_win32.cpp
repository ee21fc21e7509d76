#include "platform/win32/clock_win32.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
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

// A manual-reset event beside the flag: pauses wait on the event together
// with their timer, and the flag answers Raised() without a system call.
class EventSignal : public WaitSignal {
public:
    EventSignal() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~EventSignal() override {
        if (event_ != nullptr) ::CloseHandle(event_);
    }
    EventSignal(const EventSignal&) = delete;
    EventSignal& operator=(const EventSignal&) = delete;
    void Raise() override {
        raised_ = true;
        if (event_ != nullptr) ::SetEvent(event_);
    }
    bool Raised() const override { return raised_.load(); }
    HANDLE Event() const { return event_; }

private:
    HANDLE event_;
    std::atomic<bool> raised_{false};
};

// Performance-counter units as 100 ns units, without overflowing for the
// longest pause a varied delay can ask for.
int64_t To100ns(int64_t counts, int64_t frequency) {
    return counts / frequency * 10000000 + counts % frequency * 10000000 / frequency;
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

void Win32Clock::BreakTimerForTests() { timerBroken_ = true; }

std::unique_ptr<WaitSignal> Win32Clock::MakeSignal() { return std::make_unique<EventSignal>(); }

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
//   the timer is set early by its own measured lateness, at most a quarter
//   of a millisecond, since some systems' timers end a little late every
//   time (a larger correction would lengthen the spin whenever the timer
//   happens to be on time).
// Without the timer (Windows 7 to 10 1709), or when it cannot be had or its
// wait fails, Sleep waits while more than two timer periods remain and the
// rest is spun: never the whole pause. Yielding instead of spinning would
// hand the rest of the pause to whatever else is runnable, for a whole time
// slice. A stopped macro's pause waits on its stop event together with the
// timer (or instead of Sleep), so it ends at once.
void Win32Clock::SleepPrecise(uint32_t ms) {
    if (ms == 0) return;
    Pause(Counter() + frequency_ * ms / 1000, nullptr, nullptr);
}

bool Win32Clock::SleepPreciseUnless(uint32_t ms, WaitSignal& stop) {
    if (stop.Raised()) return false;
    if (ms == 0) return true;
    const auto* own = dynamic_cast<const EventSignal*>(&stop);
    HANDLE event = own != nullptr ? own->Event() : nullptr;
    return Pause(Counter() + frequency_ * ms / 1000, event, &stop);
}

bool Win32Clock::Pause(int64_t deadline, void* stopEvent, const WaitSignal* stop) {
    // A signal without an event cannot end a timer wait: it is looked at
    // between the short sleeps of the fallback instead.
    const bool timerUsable = createTimer_ != nullptr && (stop == nullptr || stopEvent != nullptr);
    if (timerUsable) {
        bool failed = false;
        const bool whole = WaitOnTimer(deadline, stopEvent, stop, failed);
        if (!failed) return whole;
        ++timerFallbacks_;
    }
    return SleepAndSpin(deadline, stopEvent, stop);
}

bool Win32Clock::WaitOnTimer(int64_t deadline, void* stopEvent, const WaitSignal* stop, bool& failed) {
    const int64_t spin = frequency_ / 2000;
    const int64_t early = std::min(lateness_.load(), frequency_ / 4000);
    HANDLE timer = nullptr;
    bool own = false;
    if (!timerBusy_.exchange(true)) {
        timer = timer_;
    } else {
        timer = createTimer_(nullptr, nullptr, TIMER_FLAG_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        own = true;
    }
    bool stopped = false, waited = false;
    failed = timer == nullptr;
    while (!failed) {
        const int64_t now = Counter();
        const int64_t remaining = deadline - now - spin - early;
        if (remaining <= 0) break;
        // Relative due time, in units of 100 ns.
        LARGE_INTEGER due;
        due.QuadPart = -To100ns(remaining, frequency_);
        if (due.QuadPart >= 0) break;
        if (timerBroken_ || !::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            failed = true;
            break;
        }
        const HANDLE handles[2] = {timer, stopEvent};
        const DWORD woke = ::WaitForMultipleObjects(stopEvent != nullptr ? 2 : 1, handles, FALSE, INFINITE);
        if (woke == WAIT_OBJECT_0 + 1) {
            ::CancelWaitableTimer(timer);
            stopped = true;
            break;
        }
        if (woke != WAIT_OBJECT_0) {
            failed = true;
            break;
        }
        waited = true;
        // A smoothed lateness, each sample bounded so that one wake-up
        // delayed by other work does not make later pauses spin long.
        int64_t late = Counter() - (now + remaining);
        late = late < 0 ? 0 : late > spin ? spin : late;
        lateness_ = (3 * lateness_.load() + late) / 4;
    }
    if (own) {
        if (timer != nullptr) ::CloseHandle(timer);
    } else {
        timerBusy_ = false;
    }
    if (failed || stopped) return false;
    if (waited) ++timerWaits_;
    while (deadline - Counter() > 0) {
        if (stop != nullptr && stop->Raised()) return false;
        YieldProcessor();
    }
    return true;
}

bool Win32Clock::SleepAndSpin(int64_t deadline, void* stopEvent, const WaitSignal* stop) {
    for (;;) {
        if (stop != nullptr && stop->Raised()) return false;
        const int64_t remaining = deadline - Counter();
        if (remaining <= 0) return true;
        const int64_t remainingMs = remaining * 1000 / frequency_;
        if (remainingMs <= 2) {
            YieldProcessor();
            continue;
        }
        const DWORD wait = static_cast<DWORD>(remainingMs - 2);
        if (stopEvent != nullptr) {
            const DWORD woke = ::WaitForSingleObject(stopEvent, wait);
            if (woke == WAIT_OBJECT_0) return false;
            if (woke == WAIT_TIMEOUT) continue;
        }
        // No event to wait on (or its wait failed): short sleeps, so that a
        // stop is seen within a few milliseconds.
        ::Sleep(stop != nullptr && wait > 5 ? 5 : wait);
    }
}

void Win32Clock::OptOutOfTimerThrottling(bool optOut) {
    preciseApplied_ = optOut;
    if (setProcessInformation_ == nullptr) return;
    // Control bit set with the state bit clear: timer resolution requests are
    // honoured even while the window is hidden. Both clear: the system decides again.
    PowerThrottlingState state{POWER_THROTTLING_VERSION, optOut ? POWER_THROTTLING_IGNORE_TIMER_RESOLUTION : 0u, 0u};
    setProcessInformation_(::GetCurrentProcess(), PROCESS_INFO_POWER_THROTTLING, &state, sizeof state);
}

void Win32Clock::BeginPreciseTiming() {
    std::lock_guard<std::mutex> guard(preciseMutex_);
    if (preciseDepth_++ == 0) {
        OptOutOfTimerThrottling(true);
        ::timeBeginPeriod(1);
    }
}

void Win32Clock::EndPreciseTiming() {
    std::lock_guard<std::mutex> guard(preciseMutex_);
    if (preciseDepth_ > 0 && --preciseDepth_ == 0) {
        ::timeEndPeriod(1);
        OptOutOfTimerThrottling(false);
    }
}

}  // namespace kdx::win
