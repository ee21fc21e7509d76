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

// The time the computer has spent suspended since it started: how far
// CLOCK_BOOTTIME, which counts it, is ahead of CLOCK_MONOTONIC, which does
// not. A jump of it means a resume.
uint64_t SuspendedMs();

}  // namespace kdx::linux_input
