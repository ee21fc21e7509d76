#include "base/save_queue.h"

#include <chrono>
#include <utility>

#include "platform/ports.h"

namespace kdx {

bool SaveQueue::StartSaver(ThreadPort& threads) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (served_) return true;
        served_ = true;
        stopping_ = false;
    }
    if (threads.Start([this] { Serve(); }, ThreadPriority::Normal)) return true;
    // Nothing will serve what was queued meanwhile: run it here.
    {
        std::lock_guard<std::mutex> guard(mutex_);
        served_ = false;
    }
    RunQueued();
    return false;
}

bool SaveQueue::Served() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return served_;
}

void SaveQueue::HandOver(Work work) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (served_) {
            queue_.push_back(std::move(work));
            ++handedOver_;
            changed_.notify_all();
            return;
        }
    }
    work();
}

// Takes the next piece of work and runs it with the mutex released.
bool SaveQueue::RunOne(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty() || running_) return false;
    Work work = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    lock.unlock();
    work();
    lock.lock();
    running_ = false;
    ++finished_;
    changed_.notify_all();
    return true;
}

void SaveQueue::Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    serving_ = true;
    for (;;) {
        changed_.wait(lock, [this] { return (!queue_.empty() && !running_) || (stopping_ && queue_.empty()); });
        if (stopping_ && queue_.empty()) break;
        RunOne(lock);
    }
    served_ = false;
    serving_ = false;
    changed_.notify_all();
}

void SaveQueue::Stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!serving_) {
        served_ = false;  // a thread that never ran
        return;
    }
    stopping_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !serving_; });
}

void SaveQueue::RunQueued() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (RunOne(lock)) {
    }
}

bool SaveQueue::Flush(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t target = handedOver_;
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return finished_ >= target; });
}

size_t SaveQueue::Pending() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<size_t>(handedOver_ - finished_);
}

}  // namespace kdx
