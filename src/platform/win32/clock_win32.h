// Time and pauses. Precise pauses (macro playback) keep to the millisecond:
// the default timer granularity of about 15.6 ms would stretch every pause,
// so while playing the timer resolution is raised to 1 ms and each pause
// ends on the performance counter.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/ports.h"

namespace kdx::win {

class Win32Clock : public ClockPort {
public:
    Win32Clock();
    uint64_t NowMs() override;
    TimeOfDay UtcTimeOfDay() override;
    void Sleep(uint32_t ms) override;
    void SleepPrecise(uint32_t ms) override;
    void BeginPreciseTiming() override;
    void EndPreciseTiming() override;

private:
    int64_t frequency_ = 0;
    std::atomic<int> preciseDepth_{0};
};

}  // namespace kdx::win
