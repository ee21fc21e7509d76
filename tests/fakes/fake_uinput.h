// /dev/uinput as the kernel treats it, for tests: opens that fail as asked,
// the key, button and axis bits declared, the identity, the device's
// creation and removal, and every write with the (fake) time it was made.
// Writes before the device exists or after its removal are refused, as the
// kernel refuses them.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/linux_key_codes.h"
#include "platform/uinput_output.h"

namespace kdx::fakes {

// One key or button change written as its own step: the event, then the
// SYN_REPORT, at this time. Anything else written shows as a malformed step.
struct KeyStep {
    uint64_t atMs;
    uint16_t code;
    int32_t value;  // 1 down, 0 up
    bool operator==(const KeyStep& o) const { return atMs == o.atMs && code == o.code && value == o.value; }
};
inline void PrintTo(const KeyStep& s, std::ostream* os) {
    *os << "{" << s.atMs << "ms code " << s.code << (s.value ? " down" : " up") << "}";
}
constexpr uint16_t MALFORMED_STEP = 0xFFFF;

class FakeUinput : public UinputNodes {
public:
    struct Written {
        uint64_t atMs;
        std::vector<UinputEvent> events;
    };

    int openError = 0;    // errno of the open
    int createError = 0;  // errno of UI_DEV_CREATE
    ClockPort* clock = nullptr;  // stamps the writes

    int Open(const std::string& path) override {
        std::lock_guard<std::mutex> guard(mutex_);
        opened_.push_back(path);
        if (openError) return -openError;
        return ++openCount_ == 1 ? FD : -EBUSY;
    }
    int SetEventBit(int fd, uint16_t type) override { return Note(fd, eventBits_, type); }
    int SetKeyBit(int fd, uint16_t code) override { return Note(fd, keyBits_, code); }
    int SetRelBit(int fd, uint16_t code) override { return Note(fd, relBits_, code); }
    int Setup(int fd, const UinputIdentity& identity) override {
        std::lock_guard<std::mutex> guard(mutex_);
        if (fd != FD) return -EBADF;
        identity_ = identity;
        return 0;
    }
    int Create(int fd) override {
        std::lock_guard<std::mutex> guard(mutex_);
        if (fd != FD) return -EBADF;
        if (createError) return -createError;
        created_ = true;
        log_.push_back("create");
        return 0;
    }
    int Write(int fd, const UinputEvent* events, size_t count) override {
        std::lock_guard<std::mutex> guard(mutex_);
        if (fd != FD || !created_) return -EINVAL;
        writes_.push_back({clock ? clock->NowMs() : 0, std::vector<UinputEvent>(events, events + count)});
        log_.push_back("write");
        for (size_t i = 0; i < count; ++i) {
            if (events[i].type != LINUX_EV_KEY) continue;
            if (events[i].value) down_.insert(events[i].code);
            else down_.erase(events[i].code);
        }
        changed_.notify_all();
        return 0;
    }
    int Destroy(int fd) override {
        std::lock_guard<std::mutex> guard(mutex_);
        if (fd != FD || !created_) return -EINVAL;
        created_ = false;
        // The kernel lets go of whatever the device still held.
        down_.clear();
        log_.push_back("destroy");
        changed_.notify_all();
        return 0;
    }
    void Close(int fd) override {
        std::lock_guard<std::mutex> guard(mutex_);
        if (fd == FD) ++closes_;
    }

    std::vector<KeyStep> Steps() const {
        std::lock_guard<std::mutex> guard(mutex_);
        std::vector<KeyStep> steps;
        for (const Written& w : writes_) {
            const bool single = w.events.size() == 2 && w.events[0].type == LINUX_EV_KEY &&
                                w.events[1] == UinputEvent{LINUX_EV_SYN, LINUX_SYN_REPORT, 0};
            steps.push_back(single ? KeyStep{w.atMs, w.events[0].code, w.events[0].value}
                                   : KeyStep{w.atMs, MALFORMED_STEP, 0});
        }
        return steps;
    }
    std::vector<Written> Writes() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return writes_;
    }
    void ClearWrites() {
        std::lock_guard<std::mutex> guard(mutex_);
        writes_.clear();
    }
    // "create", "write" per write, "destroy", in order.
    std::vector<std::string> Log() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return log_;
    }
    std::set<uint16_t> KeysDown() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return down_;
    }
    std::set<uint16_t> KeyBits() const { return Bits(keyBits_); }
    std::set<uint16_t> EventBits() const { return Bits(eventBits_); }
    std::set<uint16_t> RelBits() const { return Bits(relBits_); }
    UinputIdentity Identity() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return identity_;
    }
    bool Created() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return created_;
    }
    int Closes() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return closes_;
    }
    std::vector<std::string> Opened() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return opened_;
    }
    // Waits (real time, bounded) until `done` holds over the writes so far
    // and the keys held down.
    bool WaitUntil(const std::function<bool(const std::vector<Written>&, const std::set<uint16_t>&)>& done) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return done(writes_, down_); });
    }

    static constexpr int FD = 42;

private:
    int Note(int fd, std::set<uint16_t>& bits, uint16_t bit) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (fd != FD || created_) return -EINVAL;
        bits.insert(bit);
        return 0;
    }
    std::set<uint16_t> Bits(const std::set<uint16_t>& bits) const {
        std::lock_guard<std::mutex> guard(mutex_);
        return bits;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> opened_;
    int openCount_ = 0;
    std::set<uint16_t> eventBits_, keyBits_, relBits_;
    UinputIdentity identity_;
    bool created_ = false;
    int closes_ = 0;
    std::vector<Written> writes_;
    std::vector<std::string> log_;
    std::set<uint16_t> down_;
};

}  // namespace kdx::fakes
