/*
 * Lets a raised signal cut a pause short; the flag is never cleared, so later pauses on that
 * signal end at once.
 */
#include "platform/wait_signal.h"

namespace kdx {

void ConditionSignal::Raise() {
    {
        // Under the mutex, or a waiter could check the flag, miss the notification and sleep until
        // its deadline.
        std::lock_guard<std::mutex> guard(mutex_);
        flag_ = true;
    }
    raised_.notify_all();
}

bool ConditionSignal::Raised() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return flag_;
}

bool ConditionSignal::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    return raised_.wait_until(lock, deadline, [this] { return flag_; });
}

std::unique_ptr<WaitSignal> ClockPort::MakeSignal() { return std::make_unique<ConditionSignal>(); }

bool ClockPort::SleepPreciseUnless(uint32_t ms, WaitSignal& stop) {
    if (stop.Raised()) return false;
    if (ms == 0) return true;
    if (auto* signal = dynamic_cast<ConditionSignal*>(&stop))
        return !signal->WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
    // Other signals cannot interrupt this: one raised 10 ms into a 500 ms pause is noticed only
    // afterwards.
    SleepPrecise(ms);
    return !stop.Raised();
}

}  // namespace kdx
