// Threads of the Linux agent: real ones, joined when this goes away (after
// the agent has asked them to stop), so that none outlives the records it
// works on. A thread that has ended is joined at the next start, so that a
// resident agent that starts a thread per macro played does not keep the
// stack of every one it ever ran. The priority is not raised: that needs
// privileges the agent, running as the user, does not have.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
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
        JoinEnded();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        try {
            threads_.push_back({std::thread([body = std::move(body), ended] {
                                    body();
                                    *ended = true;
                                }),
                                ended});
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }
    // Waits for every thread started, also those started meanwhile.
    void JoinAll() {
        for (;;) {
            std::vector<Started> threads;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                threads.swap(threads_);
            }
            if (threads.empty()) return;
            for (Started& t : threads) t.thread.join();
        }
    }
    // Threads started and not joined yet.
    size_t Held() {
        std::lock_guard<std::mutex> guard(mutex_);
        return threads_.size();
    }

private:
    struct Started {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    // Under mutex_. The body has returned: the join waits only for the
    // thread's own exit.
    void JoinEnded() {
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (*it->ended) {
                it->thread.join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex mutex_;
    std::vector<Started> threads_;
};

}  // namespace kdx::linux_input
