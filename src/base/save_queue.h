// The saver thread's queue: the work of saves, handed over by the threads
// that seal them (the listener, the window's thread) and run one at a time,
// in the order handed in, so that neither of those threads ever waits for
// the disk. Until a thread serves it (kdxctl, most tests), work runs at once
// on the thread that hands it over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace kdx {

class ThreadPort;

class SaveQueue {
public:
    using Work = std::function<void()>;

    // Starts the saver thread on the port; false (and work keeps running on
    // the caller's thread) when it could not be started.
    bool StartSaver(ThreadPort& threads);
    // A saver thread serves the queue.
    bool Served() const;

    // Queues the work for the saver thread, or runs it here when none serves
    // the queue. Never waits for other work.
    void HandOver(Work work);

    // The saver thread's body: runs the work as it comes, until Stop.
    void Serve();
    // Ends Serve once the work handed over before it has run (tests join the
    // thread); work handed over later runs on the caller's thread. Work
    // queued for a saver thread that never ran stays queued (RunQueued).
    void Stop();
    // Runs the work queued so far on the calling thread, unless another
    // thread is running work (tests drive the queue with it).
    void RunQueued();
    // Waits until every piece of work handed over before it has run, at
    // most timeoutMs; false when time ran out first. For the program's end:
    // a sealed save is not lost to the process ending.
    bool Flush(uint32_t timeoutMs);
    // Pieces of work handed over and not yet finished.
    size_t Pending() const;

private:
    bool RunOne(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Work> queue_;
    bool served_ = false;   // work goes to the queue
    bool serving_ = false;  // Serve is running
    bool stopping_ = false;
    bool running_ = false;     // a thread is running a piece of work
    uint64_t handedOver_ = 0;  // pieces of work queued so far
    uint64_t finished_ = 0;    // of those, finished
};

}  // namespace kdx
