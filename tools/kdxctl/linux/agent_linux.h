// The Linux side of kdxctl run: the stop that SIGINT, SIGTERM, SIGHUP and
// SIGQUIT give, the waits for the mouse's nodes, and hidraw reads that the
// stop interrupts.
#pragma once

#include <cstdint>
#include <string>

#include "agent.h"
#include "device/linux/hidraw_nodes_linux.h"

namespace kdx::ctl::linux_agent {

// A self-pipe: the handlers of SIGINT, SIGTERM, SIGHUP and SIGQUIT write one
// byte to it, and every wait polls its reading end, which stays readable
// from then on. One at a time; the handlers it replaced come back when it
// goes away.
class SignalStop : public AgentSignals {
public:
    // `watchedFolder`: where device nodes appear (/dev); empty watches none
    // and waits until the timeout.
    explicit SignalStop(const std::string& watchedFolder = "/dev");
    ~SignalStop() override;
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    int StopFd() const { return pipe_[0]; }
    // What the handlers do, for callers that stop without a signal.
    void RequestStop();

    bool StopRequested() override;
    Wake WaitForDevices(uint32_t ms) override;

private:
    int pipe_[2] = {-1, -1};
    int watch_ = -1;  // inotify
};

// hidraw reads that return (as failed) once the stop is asked.
class InterruptibleHidrawNodes : public linux_hid::HidrawNodesLinux {
public:
    explicit InterruptibleHidrawNodes(int stopFd) : stopFd_(stopFd) {}
    long Read(int fd, uint8_t* data, size_t length) override;

private:
    int stopFd_;
};

}  // namespace kdx::ctl::linux_agent
