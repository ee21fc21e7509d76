// The shell as the listener uses it: what was opened, started and locked.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace kdx::fakes {

// Records calls instead of touching the real shell. The lists and the counter are guarded by one
// mutex, so a test may read them while another thread calls in. Folders and programs go to
// separate lists, so the order between the two kinds is not kept.
class FakeLauncher : public LauncherPort {
public:
    struct Started {
        std::wstring commandLine;
        int show;
        bool operator==(const Started& o) const { return commandLine == o.commandLine && show == o.show; }
    };

    void OpenShellFolder(const std::wstring& target) override {
        std::lock_guard<std::mutex> guard(mutex_);
        folders_.push_back(target);
    }
    void StartProgram(const std::wstring& commandLine, int show) override {
        std::lock_guard<std::mutex> guard(mutex_);
        started_.push_back({commandLine, show});
    }
    void LockWorkstation() override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++locks_;
    }
    std::wstring SystemFolder() override { return systemFolder; }

    // Returns a copy made under the lock, which later calls do not change.
    std::vector<std::wstring> Folders() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return folders_;
    }
    std::vector<Started> StartedPrograms() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return started_;
    }
    int Locks() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return locks_;
    }

    // Read without the lock, so a test that changes it should do so before other threads use the
    // fake.
    std::wstring systemFolder = L"C:\\Windows\\system32";

private:
    mutable std::mutex mutex_;
    std::vector<std::wstring> folders_;
    std::vector<Started> started_;
    int locks_ = 0;
};

}  // namespace kdx::fakes
