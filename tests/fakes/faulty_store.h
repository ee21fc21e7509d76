// The real file store (NativeFileStore) with one fault at the k-th step of
// whatever runs on it (steps are ReadWhole, MayWrite, WriteTemp,
// ReplaceByTemp and RemoveFile, counted over every call): the step fails, answers Busy a
// number of times before it works, or the process "dies" before it, halfway
// through it (half the temporary file written) or right after it. Pauses
// between busy tries are recorded, not slept. Once dead, nothing more
// reaches the disk: whatever the unwinding code still tries fails.
#pragma once

#include <string>

#include "config/profile_file.h"

namespace kdx::fakes {

// The process dies here: nothing after this point of the replacement runs.
struct Crash {};

class FaultyStore : public FileStorePort {
public:
    enum class Fault { None, Fail, Busy, CrashBefore, CrashHalfway, CrashAfter };
    FaultyStore(Fault fault, int at, int busyAnswers = 0) : fault_(fault), at_(at), busyLeft_(busyAnswers) {}

    Result ReadWhole(const std::wstring& path, std::string& bytes) override {
        if (const Result r = Step(); r != Result::Ok) return r;
        return After(real_.ReadWhole(path, bytes));
    }
    bool Exists(const std::wstring& path) override { return real_.Exists(path); }
    Result MayWrite(const std::wstring& path) override {
        if (const Result r = Step(); r != Result::Ok) return r;
        return After(real_.MayWrite(path));
    }
    Result WriteTemp(const std::wstring& path, const std::string& bytes) override {
        if (dead_) return Result::Failed;
        if (fault_ == Fault::CrashHalfway && steps_ + 1 == at_) {
            ++steps_;
            real_.WriteTemp(path, bytes.substr(0, bytes.size() / 2));
            Die();
        }
        if (const Result r = Step(); r != Result::Ok) return r;
        return After(real_.WriteTemp(path, bytes));
    }
    Result ReplaceByTemp(const std::wstring& path) override {
        if (const Result r = Step(); r != Result::Ok) return r;
        return After(real_.ReplaceByTemp(path));
    }
    void RemoveTemp(const std::wstring& path) override {
        if (!dead_) real_.RemoveTemp(path);
    }
    Result RemoveFile(const std::wstring& path) override {
        if (const Result r = Step(); r != Result::Ok) return r;
        return After(real_.RemoveFile(path));
    }
    void Pause(uint32_t ms) override { pausedMs_ += ms; }
    std::vector<Leftover> Leftovers(const std::wstring& path) override { return real_.Leftovers(path); }
    void RemoveLeftover(const std::wstring& leftover) override {
        if (!dead_) real_.RemoveLeftover(leftover);
    }
    bool RestoreLeftover(const std::wstring& leftover, const std::wstring& path) override {
        return !dead_ && real_.RestoreLeftover(leftover, path);
    }
    uint32_t ProcessId() override { return real_.ProcessId(); }
    bool ProcessRunning(uint32_t processId) override { return real_.ProcessRunning(processId); }

    int Steps() const { return steps_; }
    bool Dead() const { return dead_; }
    uint32_t PausedMs() const { return pausedMs_; }

private:
    // Ok when the step is to go ahead; throws when the process is to die
    // before it. A busy step is the same step until it stops being busy.
    [[noreturn]] void Die() {
        dead_ = true;
        throw Crash{};
    }
    Result Step() {
        if (dead_) return Result::Failed;
        if (fault_ == Fault::Busy && steps_ + 1 == at_ && busyLeft_ > 0) {
            --busyLeft_;
            return Result::Busy;
        }
        if (++steps_ != at_) return Result::Ok;
        if (fault_ == Fault::CrashBefore) Die();
        return fault_ == Fault::Fail ? Result::Failed : Result::Ok;
    }
    Result After(Result result) {
        if (fault_ == Fault::CrashAfter && steps_ == at_) Die();
        return result;
    }

    NativeFileStore real_;
    Fault fault_;
    int at_;
    int busyLeft_;
    int steps_ = 0;
    bool dead_ = false;
    uint32_t pausedMs_ = 0;
};

}  // namespace kdx::fakes
