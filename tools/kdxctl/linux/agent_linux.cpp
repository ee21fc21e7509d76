#include "linux/agent_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "device/hidraw_bus.h"
#include "linux/agent_lock.h"
#include "platform/linux/clock_linux.h"
#include "platform/linux/spawn_linux.h"
#include "platform/linux/threads_linux.h"
#include "platform/linux/uinput_linux.h"

namespace kdx::ctl::linux_agent {

namespace {

std::atomic<int> gStopWrite{-1};
// The signals that end the agent, each as SIGTERM does: SIGHUP comes from
// logind after SIGTERM when the session ends (an agent started in the login
// session, by hand or by the autostart entry), SIGQUIT from Ctrl+\.
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction gOld[std::size(STOP_SIGNALS)];

extern "C" void OnStopSignal(int) {
    const int saved = errno;
    const int fd = gStopWrite.load();
    const char byte = 1;
    if (fd >= 0) (void)!::write(fd, &byte, 1);
    errno = saved;
}

// 1: readable, 0: timed out, -1: failed.
int PollRead(pollfd* fds, nfds_t count, int timeoutMs) {
    for (;;) {
        const int n = ::poll(fds, count, timeoutMs);
        if (n >= 0 || errno != EINTR) return n;
        // A signal: its byte is in the pipe now, which the next poll sees.
    }
}

}  // namespace

SignalStop::SignalStop(const std::string& watchedFolder) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) < 0) pipe_[0] = pipe_[1] = -1;
    gStopWrite = pipe_[1];
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocked call returns, and every wait polls the pipe.
    // The others stay blocked while the handler runs, so that a second
    // signal during the clean-up only writes its byte again.
    for (int sig : STOP_SIGNALS) sigaddset(&action.sa_mask, sig);
    for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i) ::sigaction(STOP_SIGNALS[i], &action, &gOld[i]);
    if (!watchedFolder.empty()) {
        watch_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        // A node appearing, and its access changing (udev sets it a moment later).
        if (watch_ >= 0 && ::inotify_add_watch(watch_, watchedFolder.c_str(), IN_CREATE | IN_ATTRIB) < 0) {
            ::close(watch_);
            watch_ = -1;
        }
    }
}

SignalStop::~SignalStop() {
    for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i) ::sigaction(STOP_SIGNALS[i], &gOld[i], nullptr);
    gStopWrite = -1;
    if (watch_ >= 0) ::close(watch_);
    for (int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

void SignalStop::RequestStop() { OnStopSignal(0); }

bool SignalStop::StopRequested() {
    pollfd fd{pipe_[0], POLLIN, 0};
    return PollRead(&fd, 1, 0) > 0;
}

Wake SignalStop::WaitForDevices(uint32_t ms) {
    pollfd fds[2] = {{pipe_[0], POLLIN, 0}, {watch_, POLLIN, 0}};
    const int n = PollRead(fds, watch_ >= 0 ? 2 : 1, static_cast<int>(ms));
    if (fds[0].revents) return Wake::Stop;
    if (n > 0 && fds[1].revents) {
        // Drained: the next wait sleeps until the next change.
        char events[4096];
        while (::read(watch_, events, sizeof events) > 0) {
        }
        return Wake::Change;
    }
    return Wake::Timeout;
}

long InterruptibleHidrawNodes::Read(int fd, uint8_t* data, size_t length) {
    // The read's own cancel ends it as well (a link closed meanwhile).
    pollfd fds[3] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}, {CancelFd(fd), POLLIN, 0}};
    for (;;) {
        if (PollRead(fds, fds[2].fd >= 0 ? 3 : 2, -1) < 0) return -1;
        if (fds[1].revents || fds[2].revents) return -1;
        // Readable, or an error (unplugged): the read tells which.
        if (fds[0].revents) return HidrawNodesLinux::Read(fd, data, length);
    }
}

namespace {

class LinuxAgentSystem : public OwnedAgentSystem {
public:
    LinuxAgentSystem() : nodes_(stop_.StopFd()), bus_(nodes_) {
        system_.bus = &bus_;
        system_.uinput = &uinput_;
        system_.spawner = &spawner_;
        system_.clock = &clock_;
        system_.threads = &threads_;
        system_.signals = &stop_;
        system_.suspendedMs = linux_input::SuspendedMs;
        system_.takeAgentLock = [this](std::string& message) { return TakeLock(message); };
    }
    AgentSystem& System() override { return system_; }

private:
    bool TakeLock(std::string& message) {
        const std::string path = AgentLockPath();
        long holder = 0;
        int error = 0;
        switch (lock_.Take(path, holder, error)) {
        case AgentLock::Result::Taken: return true;
        case AgentLock::Result::Held:
            message = "another kdxctl run" + (holder ? " (process " + std::to_string(holder) + ")" : std::string()) +
                      " already carries out the KORVIX3's buttons for this user (it holds " + path +
                      "); this one ends.\n  One is enough: the systemd user unit and the autostart entry each start "
                      "one, and the first to come keeps it.";
            return false;
        case AgentLock::Result::Failed: break;
        }
        message = "cannot take " + path + ", which keeps a second agent from running (" + std::strerror(error) +
                  "); going on without it";
        return true;
    }

    AgentLock lock_;
    SignalStop stop_;
    InterruptibleHidrawNodes nodes_;
    HidrawBus bus_;
    linux_input::UinputNodesLinux uinput_;
    linux_input::ProcessSpawnerLinux spawner_;
    linux_input::ClockLinux clock_;
    linux_input::JoiningThreads threads_;
    AgentSystem system_;
};

}  // namespace

}  // namespace kdx::ctl::linux_agent

namespace kdx::ctl {

std::unique_ptr<OwnedAgentSystem> MakeSystemAgent() { return std::make_unique<linux_agent::LinuxAgentSystem>(); }

}  // namespace kdx::ctl
