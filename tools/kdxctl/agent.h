// kdxctl run: the mouse's host-side buttons on Linux. The agent pushes the
// current profile, completes the activation handshake and carries out what
// the buttons ask with the program's own listener (ListenerStep and
// PerformButtonFunction), given Linux ports: a uinput device for keys and
// mouse buttons, the Linux launcher, a real clock and threads, and a user
// interface that prints to stderr. It reads the mouse's vendor collection
// only and never grabs its pointer.
//
// Threads: the listener runs on a thread of its own, as in the program; the
// calling thread waits for the stop (SIGINT, SIGTERM) and then lets go of
// what is held, ends the listener, removes the virtual device and sends the
// close report.
#pragma once

#include <cstdint>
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

// How long the agent waits for the mouse between two looks when nothing
// tells it that a device node changed.
constexpr uint32_t MOUSE_RESCAN_MS = 2000;

enum class Wake { Stop, Change, Timeout };

// The agent's stop and its waits. The stop is for good: once asked, every
// wait returns at once, and a blocking read of the mouse returns (the bus's
// nodes watch the same stop).
class AgentSignals {
public:
    virtual ~AgentSignals() = default;
    virtual bool StopRequested() = 0;
    virtual void WaitForStop() = 0;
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
    std::string uinputPath = UinputOutput::DEFAULT_PATH;
};

// Tests lend a system; nullptr gives the real one back.
void LendAgentSystem(AgentSystem* system);
AgentSystem* LentAgentSystem();

// The real one: signal handlers for SIGINT and SIGTERM (restored when it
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
