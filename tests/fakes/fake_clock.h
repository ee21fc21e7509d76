// A clock whose Sleep advances time instead of waiting. Keeps every pause so
// that tests can check how long things took and which pauses were precise.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/ports.h"

namespace kdx::fakes {

class FakeClock : public ClockPort {
public:
    struct Pause {
        uint32_t ms;
        bool precise;
        bool operator==(const Pause& o) const { return ms == o.ms && precise == o.precise; }
    };

    uint64_t NowMs() override { return now_; }
    TimeOfDay UtcTimeOfDay() override {
        const uint64_t t = now_ + startOfDayMs;
        return {static_cast<int>(t / 3600000 % 24), static_cast<int>(t / 60000 % 60), static_cast<int>(t / 1000 % 60),
                static_cast<int>(t % 1000)};
    }
    void Sleep(uint32_t ms) override { Record(ms, false); }
    void SleepPrecise(uint32_t ms) override { Record(ms, true); }
    // A stoppable pause takes its time on the timeline as a precise one, and
    // ends early only when the signal is already raised or onSleep raises it.
    bool SleepPreciseUnless(uint32_t ms, WaitSignal& stop) override {
        if (stop.Raised()) return false;
        Record(ms, true);
        return !stop.Raised();
    }
    // Time passes without a pause (a wait that ends at its timeout).
    void Advance(uint64_t ms) { now_ += ms; }
    void BeginPreciseTiming() override { ++preciseDepth_; ++preciseBegins_; }
    void EndPreciseTiming() override { --preciseDepth_; }

    std::vector<Pause> Pauses() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return pauses_;
    }
    void ClearPauses() {
        std::lock_guard<std::mutex> guard(mutex_);
        pauses_.clear();
    }
    int PreciseDepth() const { return preciseDepth_; }
    int PreciseBegins() const { return preciseBegins_; }
    // Whether every precise pause so far came inside Begin/EndPreciseTiming.
    bool PrecisePausesBracketed() const { return preciseOutside_ == 0; }

    uint64_t startOfDayMs = 0;
    // Called after each pause with the time reached (lets a test change the
    // world while a thread "sleeps").
    std::function<void(uint64_t now)> onSleep;

private:
    void Record(uint32_t ms, bool precise) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            pauses_.push_back({ms, precise});
            if (precise && preciseDepth_ <= 0) ++preciseOutside_;
        }
        now_ += ms;
        if (onSleep) onSleep(now_);
    }

    mutable std::mutex mutex_;
    std::atomic<uint64_t> now_{0};
    std::atomic<int> preciseDepth_{0};
    std::atomic<int> preciseBegins_{0};
    int preciseOutside_ = 0;
    std::vector<Pause> pauses_;
};

}  // namespace kdx::fakes
