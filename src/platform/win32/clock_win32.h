// Time and pauses. Precise pauses (macro playback, the hold of a shortcut)
// keep to the millisecond whether the window shows or the program sits in the
// tray; clock_win32.cpp says how.
#pragma once

#include <atomic>
#include <cstdint>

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

    // Whether precise pauses wait on a high-resolution timer (false: the
    // system has none, or SleepAndSpin was asked for).
    bool HighResolutionTimer() const { return createTimer_ != nullptr; }

private:
    using CreateTimerFn = void*(__stdcall*)(void*, const wchar_t*, unsigned long, unsigned long);
    using SetProcessInformationFn = int(__stdcall*)(void*, int, void*, unsigned long);

    void WaitOnTimer(int64_t deadline);
    void SleepAndSpin(int64_t deadline);
    void OptOutOfTimerThrottling(bool optOut);

    int64_t frequency_ = 0;
    CreateTimerFn createTimer_ = nullptr;
    SetProcessInformationFn setProcessInformation_ = nullptr;
    // One timer kept for the usual single caller; a second caller at the same
    // time makes its own.
    void* timer_ = nullptr;
    std::atomic<bool> timerBusy_{false};
    // How late the timer usually ends, in performance-counter units.
    std::atomic<int64_t> lateness_{0};
    std::atomic<int> preciseDepth_{0};
};

}  // namespace kdx::win
