// Starting programs on Linux for the launcher: detached from the agent (a
// session of their own, reparented to init or the user's service manager,
// never a zombie), with no shell in between.
#pragma once

#include "platform/linux_launch.h"

namespace kdx::linux_input {

class ProcessSpawnerLinux : public ProcessSpawner {
public:
    int Spawn(const std::vector<std::string>& argv) override;
    bool OnPath(const std::string& program) override;
    std::string Home() override;
};

// The executable argv[0] names: itself when it holds a slash, else the first
// executable file of that name along PATH; empty when there is none.
std::string FindExecutable(const std::string& program);

}  // namespace kdx::linux_input
