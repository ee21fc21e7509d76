// Starting programs as the launcher asks, recorded instead of run: which
// programs are on PATH, the home folder, and a start that fails as asked.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/linux_launch.h"

namespace kdx::fakes {

class FakeSpawner : public ProcessSpawner {
public:
    std::set<std::string> onPath;
    std::string home = "/home/player";
    int spawnError = 0;

    int Spawn(const std::vector<std::string>& argv) override {
        std::lock_guard<std::mutex> guard(mutex_);
        spawned_.push_back(argv);
        return spawnError;
    }
    bool OnPath(const std::string& program) override { return onPath.count(program) != 0; }
    std::string Home() override { return home; }

    std::vector<std::vector<std::string>> Spawned() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return spawned_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> spawned_;
};

}  // namespace kdx::fakes
