// Threads of the Linux agent: real ones, joined when this goes away (after
// the agent has asked them to stop), so that none outlives the records it
// works on. The priority is not raised: that needs privileges the agent,
// running as the user, does not have.
#pragma once

#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ports.h"

namespace kdx::linux_input {

class JoiningThreads : public ThreadPort {
public:
    ~JoiningThreads() override { JoinAll(); }

    bool Start(std::function<void()> body, ThreadPriority) override {
        std::lock_guard<std::mutex> guard(mutex_);
        try {
            threads_.emplace_back(std::move(body));
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }
    // Waits for every thread started, also those started meanwhile.
    void JoinAll() {
        for (;;) {
            std::vector<std::thread> threads;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                threads.swap(threads_);
            }
            if (threads.empty()) return;
            for (std::thread& t : threads) t.join();
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

}  // namespace kdx::linux_input
