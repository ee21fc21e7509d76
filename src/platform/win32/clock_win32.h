// Time and pauses. Precise pauses (macro playback, the hold of a shortcut)
// keep to the millisecond whether the window shows or the program sits in the
// tray, and a playing macro's pauses end at once when it is stopped;
// clock_win32.cpp says how.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/ports.h"

namespace kdx::win {

class Win32Clock : public ClockPort {
public:
    enum class PreciseWait {
        Best,          // a high-resolution waitable timer where the system has one
        SleepAndSpin,  // Sleep with a raised timer resolution, the last two milliseconds spun
    };

    explicit Win32Clock(PreciseWait wait = PreciseWait::Best);
    ~Win32Clock() override;
    Win32Clock(const Win32Clock&) = delete;
    Win32Clock& operator=(const Win32Clock&) = delete;

    uint64_t NowMs() override;
    TimeOfDay UtcTimeOfDay() override;
    void Sleep(uint32_t ms) override;
    void SleepPrecise(uint32_t ms) override;
    void BeginPreciseTiming() override;
    void EndPreciseTiming() override;
    // An event: the pause waits on the timer and the event together.
    std::unique_ptr<WaitSignal> MakeSignal() override;
    bool SleepPreciseUnless(uint32_t ms, WaitSignal& stop) override;

    // Whether precise pauses wait on a high-resolution timer (false: the
    // system has none, or SleepAndSpin was asked for).
    bool HighResolutionTimer() const { return createTimer_ != nullptr; }
    // Pauses that ended on the high-resolution timer, and pauses whose timer
    // could not be had or failed and that slept instead.
    uint64_t TimerWaits() const { return timerWaits_.load(); }
    uint64_t TimerFallbacks() const { return timerFallbacks_.load(); }
    // Tests: the timer's calls fail from now on, as they may on a system
    // that is short of handles.
    void BreakTimerForTests();
    // Whether the process's opt-out of timer throttling (and the raised
    // timer resolution) was last switched on, as asked of the system.
    bool PreciseTimingApplied() const { return preciseApplied_.load(); }

private:
    using CreateTimerFn = void*(__stdcall*)(void*, const wchar_t*, unsigned long, unsigned long);
    using SetProcessInformationFn = int(__stdcall*)(void*, int, void*, unsigned long);

    // Both wait up to the deadline (performance-counter units); `stopEvent`
    // (may be null) and `stop` (may be null) end them early. False when stopped.
    bool Pause(int64_t deadline, void* stopEvent, const WaitSignal* stop);
    bool WaitOnTimer(int64_t deadline, void* stopEvent, const WaitSignal* stop, bool& failed);
    bool SleepAndSpin(int64_t deadline, void* stopEvent, const WaitSignal* stop);
    void OptOutOfTimerThrottling(bool optOut);

    int64_t frequency_ = 0;
    CreateTimerFn createTimer_ = nullptr;
    SetProcessInformationFn setProcessInformation_ = nullptr;
    // One timer kept for the usual single caller; a second caller at the same
    // time makes its own.
    void* timer_ = nullptr;
    std::atomic<bool> timerBusy_{false};
    std::atomic<bool> timerBroken_{false};
    // How late the timer usually ends, in performance-counter units.
    std::atomic<int64_t> lateness_{0};
    std::atomic<uint64_t> timerWaits_{0};
    std::atomic<uint64_t> timerFallbacks_{0};
    // The count of open Begin/EndPreciseTiming brackets and the system calls
    // they make are one step, so that one thread's end never undoes another
    // thread's begin.
    std::mutex preciseMutex_;
    int preciseDepth_ = 0;
    std::atomic<bool> preciseApplied_{false};
};

}  // namespace kdx::win
