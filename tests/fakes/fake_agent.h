// The world kdxctl run lives in, for tests that run it on real threads: the
// mouse's hidraw nodes (over FakeHidrawNodes and a FakeSysfs tree) whose
// reads block until the test sends a report, the mouse is unplugged or the
// stop is asked; the stop itself (what SIGINT and SIGTERM give); and the
// agent's waits, which end when the test plugs the mouse in again or lets
// the time they wait for pass on the virtual clock (PassTime). Every wait of
// the test is bounded, so that a fault fails instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "agent.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_hidraw.h"

namespace kdx::fakes {

class FakeAgentHost : public HidrawNodes, public ctl::AgentSignals {
public:
    FakeAgentHost(FakeHidrawNodes& inner, FakeSysfs& sysfs, FakeClock* clock = nullptr)
        : inner_(inner), sysfs_(sysfs), clock_(clock) {}

    // HidrawNodes: the inner fake's answers, under one lock.
    int Open(const std::string& node, bool write) override {
        std::lock_guard<std::mutex> guard(mutex_);
        if (gone_.count(node)) return -ENOENT;
        const int fd = inner_.Open(node, write);
        if (fd >= 0) fdNode_[fd] = node;
        return fd;
    }
    void Close(int fd) override {
        std::lock_guard<std::mutex> guard(mutex_);
        fdNode_.erase(fd);
        inner_.Close(fd);
        // A test may be waiting for the agent to let go of the mouse.
        changed_.notify_all();
    }
    bool ReportDescriptor(int fd, Bytes& bytes) override {
        std::lock_guard<std::mutex> guard(mutex_);
        return !IsGone(fd) && inner_.ReportDescriptor(fd, bytes);
    }
    bool SetFeature(int fd, const uint8_t* data, size_t length) override {
        std::lock_guard<std::mutex> guard(mutex_);
        if (IsGone(fd)) return false;
        const bool ok = inner_.SetFeature(fd, data, length);
        changed_.notify_all();
        return ok;
    }
    long Read(int fd, uint8_t* data, size_t length) override {
        std::unique_lock<std::mutex> lock(mutex_);
        const std::string node = fdNode_.count(fd) ? fdNode_[fd] : std::string();
        ++readsWaiting_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return stop_ || IsGone(fd) || !queue_[node].empty(); });
        --readsWaiting_;
        if (stop_ || IsGone(fd)) return -1;
        const Bytes report = queue_[node].front();
        queue_[node].pop_front();
        const size_t count = std::min(report.size(), length);
        std::copy(report.begin(), report.begin() + static_cast<long>(count), data);
        changed_.notify_all();
        return static_cast<long>(count);
    }

    // AgentSignals.
    bool StopRequested() override {
        std::lock_guard<std::mutex> guard(mutex_);
        return stop_;
    }
    // Until the stop, a change not taken yet, or (with a clock) `ms` of
    // virtual time passed.
    ctl::Wake WaitForDevices(uint32_t ms) override {
        std::unique_lock<std::mutex> lock(mutex_);
        deadline_ = clock_ ? clock_->NowMs() + ms : UINT64_MAX;
        ++deviceWaits_;
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return stop_ || changes_ != changesTaken_ || TimeUp(); });
        waiting_ = false;
        changed_.notify_all();
        if (stop_) return ctl::Wake::Stop;
        if (changes_ != changesTaken_) {
            changesTaken_ = changes_;
            return ctl::Wake::Change;
        }
        return ctl::Wake::Timeout;
    }

    // The test's side.
    void RequestStop() {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = true;
        changed_.notify_all();
    }
    void Send(const std::string& node, Bytes report) {
        std::lock_guard<std::mutex> guard(mutex_);
        report.resize(8, 0);
        queue_[node].push_back(report);
        changed_.notify_all();
    }
    // The KORVIX3 at hidraw<first> and <first + 1> goes: its sysfs folders,
    // its nodes and what was waiting to be read.
    void Unplug(int first) {
        std::lock_guard<std::mutex> guard(mutex_);
        for (int n : {first, first + 1}) {
            const std::string name = "hidraw" + std::to_string(n);
            std::filesystem::remove_all(std::filesystem::path(sysfs_.Root()) / name);
            gone_.insert("/dev/" + name);
            queue_.erase("/dev/" + name);
            inner_.nodes.erase("/dev/" + name);
        }
        changed_.notify_all();
    }
    // It comes back, and the folder of device nodes tells of the change.
    void Plug(int first) {
        std::lock_guard<std::mutex> guard(mutex_);
        sysfs_.AddKorvix(inner_, first);
        gone_.clear();
        ++changes_;
        changed_.notify_all();
    }
    // Another change among the device nodes (udev setting a node's access).
    void Touch() {
        std::lock_guard<std::mutex> guard(mutex_);
        ++changes_;
        changed_.notify_all();
    }
    // Once the agent waits and has taken every change, `ms` pass on the
    // clock; when that ends its wait, returns once it waits again (it has
    // done what the time asked for). False when it never got there.
    bool PassTime(uint64_t ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto limit = std::chrono::seconds(10);
        if (!changed_.wait_for(lock, limit, [&] { return stop_ || AgentIdle(); }) || stop_) return false;
        const int waits = deviceWaits_;
        clock_->Advance(ms);
        changed_.notify_all();
        if (!TimeUp()) return true;
        return changed_.wait_for(lock, limit, [&] { return stop_ || (deviceWaits_ != waits && AgentIdle()); });
    }

    // Waits (bounded) until `done` holds; it runs under the host's lock.
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), done);
    }
    // To be called inside WaitFor's condition only.
    int ReadsWaiting() const { return readsWaiting_; }
    // The agent waits, and has taken every change.
    bool AgentIdle() const { return waiting_ && changes_ == changesTaken_; }
    size_t OpenFds() const { return fdNode_.size(); }
    size_t QueuedFor(const std::string& node) { return queue_[node].size(); }
    const std::vector<FakeHidrawNodes::Feature>& FeaturesLocked() const { return inner_.features; }

    std::vector<FakeHidrawNodes::Feature> Features() {
        std::lock_guard<std::mutex> guard(mutex_);
        return inner_.features;
    }
    std::vector<std::string> Opens() {
        std::lock_guard<std::mutex> guard(mutex_);
        return inner_.opens;
    }

private:
    bool TimeUp() const { return clock_ && clock_->NowMs() >= deadline_; }
    bool IsGone(int fd) {
        const auto it = fdNode_.find(fd);
        return it == fdNode_.end() || gone_.count(it->second) != 0;
    }

    FakeHidrawNodes& inner_;
    FakeSysfs& sysfs_;
    FakeClock* clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, std::string> fdNode_;
    std::map<std::string, std::deque<Bytes>> queue_;
    std::set<std::string> gone_;
    bool stop_ = false;
    int changes_ = 0;
    int changesTaken_ = 0;  // by the agent's waits
    bool waiting_ = false;
    uint64_t deadline_ = 0;
    int readsWaiting_ = 0;
    int deviceWaits_ = 0;
};

}  // namespace kdx::fakes
