// Threads as the system starts them, under the test's control: a started body
// waits until the test runs it (as a thread not yet scheduled), or runs on a
// real thread that the fake joins when it goes away.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ports.h"

namespace kdx::fakes {

class FakeThreads : public ThreadPort {
public:
    enum class Mode { Deferred, Real };
    explicit FakeThreads(Mode mode = Mode::Deferred) : mode_(mode) {}
    ~FakeThreads() override {
        for (std::thread& t : threads_) t.join();
    }

    bool Start(std::function<void()> body, ThreadPriority priority) override {
        std::lock_guard<std::mutex> guard(mutex_);
        priorities_.push_back(priority);
        if (refuse) return false;
        if (mode_ == Mode::Real) threads_.emplace_back(std::move(body));
        else pending_.push_back(std::move(body));
        return true;
    }

    // Runs the bodies started so far, in order, on the calling thread.
    void RunPending() {
        std::vector<std::function<void()>> bodies;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            bodies.swap(pending_);
        }
        for (auto& body : bodies) body();
    }
    size_t StartedCount() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return priorities_.size();
    }
    std::vector<ThreadPriority> Priorities() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return priorities_;
    }

    bool refuse = false;

private:
    Mode mode_;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<ThreadPriority> priorities_;
    std::vector<std::thread> threads_;
};

}  // namespace kdx::fakes
