/*
 * Reads the kernel's clocks for the agent: monotonic time for intervals, real time for the UTC
 * time of day, and the gap between two clocks for time spent suspended. Nothing is kept between
 * calls.
 */
#include "platform/linux/clock_linux.h"

#include <time.h>

#include <cerrno>

namespace kdx::linux_input {

uint64_t ClockLinux::NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

TimeOfDay ClockLinux::UtcTimeOfDay() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    ::gmtime_r(&now.tv_sec, &parts);
    return {parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(now.tv_nsec / 1000000)};
}

uint64_t SuspendedMs() {
    timespec boot{}, monotonic{};
    ::clock_gettime(CLOCK_MONOTONIC, &monotonic);
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    // The nanosecond part may be negative and corrects the seconds: 12 s 100 ms against 10 s 900
    // ms gives 2000 - 800 = 1200 ms.
    const int64_t ahead = (static_cast<int64_t>(boot.tv_sec) - monotonic.tv_sec) * 1000 +
                          (static_cast<int64_t>(boot.tv_nsec) - monotonic.tv_nsec) / 1000000;
    return ahead > 0 ? static_cast<uint64_t>(ahead) : 0;
}

void ClockLinux::Sleep(uint32_t ms) {
    // nanosleep writes what remains back into left, so each retry sleeps only the rest. 1500 ms
    // becomes 1 s and 500000000 ns.
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal (the agent's stop) cuts a sleep short; the rest is slept.
    while (::nanosleep(&left, &left) < 0 && errno == EINTR) {
    }
}

}  // namespace kdx::linux_input
