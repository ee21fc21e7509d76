// The clock of the Linux agent: monotonic milliseconds and plain sleeps
// (Linux timers keep a sleep to well under a millisecond, so precise pauses
// need nothing more).
#pragma once

#include "platform/ports.h"

namespace kdx::linux_input {

class ClockLinux : public ClockPort {
public:
    uint64_t NowMs() override;
    TimeOfDay UtcTimeOfDay() override;
    void Sleep(uint32_t ms) override;
};

}  // namespace kdx::linux_input
