// kdxctl run: the mouse's host-side buttons on Linux. The agent pushes the
// current profile, completes the activation handshake and carries out what
// the buttons ask with the program's own listener (ListenerStep and
// PerformButtonFunction), given Linux ports: a uinput device for keys and
// mouse buttons, the Linux launcher, a real clock and threads, and a user
// interface that prints to stderr. It reads the mouse's vendor collection
// only and never grabs its pointer.
//
// Threads: the listener runs on a thread of its own, as in the program, and
// tells the program's presence (device/presence.h) when the mouse has gone.
// The calling thread follows the mouse's comings and the computer's
// resumes with the same presence, which decides when to re-apply, until the
// stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT); then it lets go of what is held, ends the listener
// and the macro's thread, removes the virtual device and sends the close
// report.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kdxctl.h"
#include "platform/linux/threads_linux.h"
#include "platform/linux_launch.h"
#include "platform/uinput_output.h"

namespace kdx {
class HidBus;
}

namespace kdx::ctl {

// How long the agent's loop waits at most between two looks: for the mouse
// while it is not open (when no device node tells of a change), and at the
// time the computer spent asleep.
constexpr uint32_t AGENT_LOOK_MS = 2000;
// Asleep this long or more between two looks: the computer was suspended
// and has woken up.
constexpr uint64_t RESUME_JUMP_MS = 1000;

enum class Wake { Stop, Change, Timeout };

// The agent's stop and its waits. The stop is for good: once asked, every
// wait returns at once, and a blocking read of the mouse returns (the bus's
// nodes watch the same stop).
class AgentSignals {
public:
    virtual ~AgentSignals() = default;
    virtual bool StopRequested() = 0;
    // Until the stop, a change among the device nodes (a node added, or its
    // access changed), or `ms` passed.
    virtual Wake WaitForDevices(uint32_t ms) = 0;
};

// What the agent works through: the system's own (MakeSystemAgent), or the
// fakes a test lends.
struct AgentSystem {
    HidBus* bus = nullptr;  // null: the bus of DeviceSession
    UinputNodes* uinput = nullptr;
    ProcessSpawner* spawner = nullptr;
    ClockPort* clock = nullptr;
    linux_input::JoiningThreads* threads = nullptr;
    AgentSignals* signals = nullptr;
    // The time the computer has spent suspended, in milliseconds (CLOCK_BOOTTIME
    // ahead of CLOCK_MONOTONIC); null: never.
    std::function<uint64_t()> suspendedMs;
    std::string uinputPath = UinputOutput::DEFAULT_PATH;
    // Makes this the user's one agent, before anything is touched: false
    // when another one runs (`message` says which); true with a message
    // when there is no telling (the agent goes on). Null: no such check.
    std::function<bool(std::string& message)> takeAgentLock;
};

// Tests lend a system; nullptr gives the real one back.
void LendAgentSystem(AgentSystem* system);
AgentSystem* LentAgentSystem();

// The real one: signal handlers for the stop signals (restored when it
// goes away), hidraw reads that the stop interrupts, /dev/uinput, the
// spawner, the clock and threads. Defined in linux/agent_linux.cpp.
class OwnedAgentSystem {
public:
    virtual ~OwnedAgentSystem() = default;
    virtual AgentSystem& System() = 0;
};
std::unique_ptr<OwnedAgentSystem> MakeSystemAgent();

struct RunOptions {
    std::string config = "config.ini";
    std::string macros;  // empty: Macro.dat beside the configuration file
};

// The whole run: 0 after a stop, 1 when it cannot start (told on io.err).
int RunAgent(AgentSystem& system, const RunOptions& options, Io io);

}  // namespace kdx::ctl
