// The portable wait signal: a flag and a condition variable. Clocks without a
// signal of their own (the native ones) wait on it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/ports.h"

namespace kdx {

class ConditionSignal : public WaitSignal {
public:
    void Raise() override;
    bool Raised() const override;
    // Waits until the signal is raised or the deadline passes; true when raised.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);

private:
    mutable std::mutex mutex_;
    std::condition_variable raised_;
    bool flag_ = false;
};

}  // namespace kdx
