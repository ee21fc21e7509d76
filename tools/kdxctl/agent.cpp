#include "agent.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "app/startup.h"
#include "base/utf8.h"
#include "device/device_link.h"
#include "device/discovery.h"
#include "device/host_actions.h"
#include "device/hidraw_bus.h"
#include "device/listener.h"
#include "device/presence.h"
#include "device/push.h"
#include "device_session.h"
#include "macro/key_names.h"
#include "macro/macro_store.h"

namespace kdx::ctl {

namespace {

AgentSystem* gLentSystem = nullptr;

// One line at a time from every thread, whole.
class Teller {
public:
    explicit Teller(FILE* err) : err_(err) {}
    __attribute__((format(printf, 2, 3))) void operator()(const char* format, ...) {
        std::lock_guard<std::mutex> guard(mutex_);
        std::fputs("kdxctl run: ", err_);
        va_list args;
        va_start(args, format);
        std::vfprintf(err_, format, args);
        va_end(args);
        std::fputc('\n', err_);
        std::fflush(err_);
    }

private:
    FILE* err_;
    std::mutex mutex_;
};

// No window: message boxes become lines on stderr; there is nothing to
// repaint and no file dialog to ask.
class AgentUi : public UiPort {
public:
    explicit AgentUi(Teller& tell) : tell_(tell) {}
    void MessageBox(const std::wstring& text) override { tell_("%s", ToUtf8(text).c_str()); }
    void RequestRepaint() override {}
    std::optional<std::wstring> AskOpenFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::wstring> AskSaveFile(const FileDialogRequest&) override { return std::nullopt; }

private:
    Teller& tell_;
};

void TellUinputFailure(Teller& tell, const std::string& path, int error) {
    if (error == ENOENT || error == ENODEV || error == ENXIO) {
        tell("%s does not exist: the kernel's uinput module, through which the agent types keys and clicks "
             "buttons, is not loaded.\n"
             "  Load it with `sudo modprobe uinput` (to load it at every start: "
             "echo uinput | sudo tee /etc/modules-load.d/uinput.conf), then try again.",
             path.c_str());
    } else if (error == EACCES || error == EPERM) {
        tell("no permission to open %s, through which the agent types keys and clicks buttons.\n"
             "  Install the udev rule that gives the user at the seat access to it:\n"
             "    sudo install -m 644 packaging/linux/70-kdx-uinput.rules /etc/udev/rules.d/\n"
             "    sudo udevadm control --reload-rules && sudo udevadm trigger\n"
             "  then try again (README, \"The buttons on Linux\").",
             path.c_str());
    } else {
        tell("cannot make the virtual keyboard and mouse through %s: %s", path.c_str(), std::strerror(error));
    }
}

class Agent {
public:
    Agent(AgentSystem& system, const RunOptions& options, Io io)
        : system_(system),
          options_(options),
          io_(io),
          tell_(io.err),
          ui_(tell_),
          output_(*system.uinput, [this](uint8_t vk) { TellUnmapped(vk); }),
          session_("run", io, system.bus),
          presence_(session_.program()) {}

    int Run();

private:
    enum class Link { Ready, Absent, Denied, Incomplete };

    Program& program() { return session_.program(); }
    bool Prepare();
    Link Connect();
    void CloseLink();
    bool LinkOpen();
    void Apply();
    void ReportActivation();
    void Listen();
    void Watch();
    void LookForMouse(uint64_t now);
    void ReapplyWhenDue(uint64_t now);
    uint64_t SuspendedMs() const { return system_.suspendedMs ? system_.suspendedMs() : 0; }
    void TellUnmapped(uint8_t virtualKey);
    std::pair<std::string, std::string> MousePlace();

    AgentSystem& system_;
    RunOptions options_;
    Io io_;
    Teller tell_;
    AgentUi ui_;
    UinputOutput output_;
    DeviceSession session_;
    std::unique_ptr<LinuxLauncher> launcher_;
    // Whether the prompt for the activation click was told last (both threads).
    std::atomic<bool> toldWaiting_{false};

    // The mouse's comings and goings, as the program follows them: the
    // listener tells of a removal, the agent's loop of arrivals and resumes,
    // and makes the re-apply when it is due.
    std::mutex presenceMutex_;
    MousePresence presence_;
    // Guarded by presenceMutex_: the mouse's collections were seen since it
    // was last open (its arrival is asked for once, however often it is
    // seen), and what a try that could not open it has told.
    bool arrivalAsked_ = false;
    bool toldDenied_ = false;
    bool wasOpen_ = false;  // the mouse has been open since the agent started
    std::string lastPlace_;  // MousePlace() of the mouse open last
};

// Where the open mouse is plugged in (its USB port's path; its node when
// sysfs does not say) and its node: "usb-0000:00:14.0-2" and "/dev/hidraw3".
// A mouse plugged in again keeps its place, not always its node.
std::pair<std::string, std::string> Agent::MousePlace() {
    const std::wstring path = program().device.devicePath;
    if (auto* hidraw = dynamic_cast<HidrawBus*>(&session_.Bus())) {
        for (const HidrawBus::Interface& itf : hidraw->Interfaces())
            if (itf.path == path) return {itf.place.empty() ? itf.node : itf.place, itf.node};
    }
    return {ToUtf8(path), ToUtf8(path)};
}

void Agent::TellUnmapped(uint8_t virtualKey) {
    tell_("the key 0x%02X (%s) has no Linux counterpart and is skipped", virtualKey,
          ToUtf8(KeyNameOf(virtualKey)).c_str());
}

bool Agent::Prepare() {
    if (!session_.LoadProfile(options_.config, -1)) return false;
    Program& p = program();
    const std::wstring configFile = session_.ConfigFile();
    std::wstring macroFile = WideArg(options_.macros);
    const bool macrosNamed = !options_.macros.empty();
    if (!macrosNamed) {
        // Beside config.ini, as the program keeps them.
        const std::filesystem::path folder = std::filesystem::path(options_.config).parent_path();
        macroFile = WideArg((folder / "Macro.dat").string());
    }
    p.paths.configPath = configFile;
    p.paths.macroPath = macroFile;
    if (IsReadable(io_, macroFile)) {
        LoadMacros(p, macroFile);
    } else if (macrosNamed) {
        tell_("cannot read %s", options_.macros.c_str());
        return false;
    } else {
        tell_("no %s: buttons given a macro do nothing", ToUtf8(macroFile).c_str());
    }

    launcher_ = std::make_unique<LinuxLauncher>(*system_.spawner, *p.ports.files, configFile,
                                                [this](const std::string& text) { tell_("%s", text.c_str()); });
    p.ports.input = &output_;
    p.ports.launcher = launcher_.get();
    p.ports.clock = system_.clock;
    p.ports.threads = system_.threads;
    p.ports.ui = &ui_;
    // There is no status line to blink: the flag that says a blink thread
    // runs stays set, so that no push starts one.
    p.config.activation.blinkThreadRunning = 1;
    p.hooks.dpiChangedByMouse = [this](int) {
        int32_t level;
        {
            std::lock_guard<std::recursive_mutex> guard(program().lock);
            level = program().config.settings.dpiLevel;
        }
        tell_("DPI level %d", level + 1);
    };
    p.hooks.profileChangedByMouse = [this](int profile) {
        tell_("next profile: profile %d pushed to the KORVIX3", profile);
    };
    return true;
}

Agent::Link Agent::Connect() {
    if (session_.Collections().empty()) return Link::Absent;
    Program& p = program();
    p.device.devicePresent = DiscoverDevice(p);
    if (IsValidHandle(p.device.readHandle) && IsValidHandle(p.device.writeHandle)) return Link::Ready;
    CloseLink();
    auto* hidraw = dynamic_cast<HidrawBus*>(&session_.Bus());
    return hidraw && !hidraw->OpenFailures().empty() ? Link::Denied : Link::Incomplete;
}

void Agent::CloseLink() {
    Program& p = program();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    DeviceLink& device = p.device;
    for (std::atomic<HidHandle>* handle : {&device.readHandle, &device.writeHandle}) {
        if (IsValidHandle(*handle)) session_.Bus().Close(*handle);
        // Discovery opens only what it has not attempted yet.
        *handle = HID_HANDLE_NONE;
    }
    device.devicePresent = 0;
}

bool Agent::LinkOpen() {
    const DeviceLink& device = program().device;
    return device.devicePresent != 0 && IsValidHandle(device.readHandle.load()) &&
           IsValidHandle(device.writeHandle.load());
}

void Agent::Apply() {
    ApplyConfiguration(program());
    if (!LinkOpen()) return;  // what it would have sent goes out when the mouse comes
    tell_("profile %d pushed to the KORVIX3", program().config.currentProfile.load());
    ReportActivation();
}

void Agent::ReportActivation() {
    const DriverActivation& a = program().config.activation;
    const bool waiting = a.driverActive == 0;
    const bool told = toldWaiting_.exchange(waiting);
    if (waiting && !told)
        tell_("Configuration done,click key [%d] to start driver", a.activationButton.load());
    else if (!waiting && told)
        tell_("OK,driver is working...");
}

// The listener thread: the program's own listener step while the mouse is
// open; when a read fails the mouse is gone (hidraw fails a read of a node
// whose device went), which the program's presence carries out, and the
// thread sleeps until discovery opens the mouse again. A step that found no
// link while the agent's loop opened one meanwhile only means another step.
void Agent::Listen() {
    Program& p = program();
    DeviceLink& device = p.device;
    uint32_t failures = 0;
    while (!device.stopListener.load()) {
        // A failed read tells of the link it read from only.
        const HidHandle reading = device.readHandle.load();
        if (ListenerStep(p)) {
            ReportActivation();
            continue;
        }
        if (device.stopListener.load() || system_.signals->StopRequested()) return;
        {
            std::lock_guard<std::mutex> guard(presenceMutex_);
            const HidHandle current = device.readHandle.load();
            // The mouse was opened since (the agent's loop found it): read it.
            if (current != reading) continue;
            if (IsValidHandle(current)) {
                presence_.OnEvent(SystemEvent::MouseRemoved, system_.clock->NowMs());
                arrivalAsked_ = false;
                toldDenied_ = false;
                tell_("the KORVIX3 is gone; waiting for it to be plugged in again");
            }
        }
        ListenerIdle(p, failures);
    }
}

// The agent's loop, on the calling thread until the stop: it looks for the
// mouse while it is not open (when a device node changes, and every
// AGENT_LOOK_MS), notices time spent asleep, and makes the re-apply the
// presence schedules when it is due.
void Agent::Watch() {
    AgentSignals& signals = *system_.signals;
    ClockPort& clock = *system_.clock;
    uint64_t asleep = SuspendedMs();
    for (;;) {
        uint32_t wait = AGENT_LOOK_MS;
        {
            std::lock_guard<std::mutex> guard(presenceMutex_);
            if (const std::optional<uint64_t> due = presence_.NextDue()) {
                const uint64_t now = clock.NowMs();
                wait = *due <= now ? 0 : static_cast<uint32_t>(std::min<uint64_t>(*due - now, wait));
            }
        }
        const Wake wake = signals.WaitForDevices(wait);
        if (wake == Wake::Stop) return;

        std::lock_guard<std::mutex> guard(presenceMutex_);
        const uint64_t now = clock.NowMs();
        const uint64_t slept = SuspendedMs();
        if (slept >= asleep + RESUME_JUMP_MS) {
            tell_("the computer woke up; the KORVIX3 is told its profile again");
            presence_.OnEvent(SystemEvent::Resumed, now);
        }
        asleep = slept;
        // A node added, or its access changed: worth another try.
        if (wake == Wake::Change) arrivalAsked_ = false;
        LookForMouse(now);
        ReapplyWhenDue(now);
    }
}

void Agent::LookForMouse(uint64_t now) {
    // Under presenceMutex_.
    if (LinkOpen() || arrivalAsked_) return;
    if (session_.Collections().empty()) return;
    arrivalAsked_ = true;
    presence_.OnEvent(SystemEvent::MouseArrived, now);
}

void Agent::ReapplyWhenDue(uint64_t now) {
    // Under presenceMutex_.
    const bool wasOpen = LinkOpen();
    const std::optional<bool> reached = presence_.OnDue(now);
    if (!reached) return;
    if (!LinkOpen()) {
        // Told once per arrival: udev may give access a moment later.
        if (!toldDenied_) toldDenied_ = session_.TellOpenFailures();
        return;
    }
    if (!wasOpen) {
        // With two mice the one that came may be the other one: say which.
        const auto [place, node] = MousePlace();
        if (!wasOpen_)
            tell_("the KORVIX3 is plugged in");
        else if (place == lastPlace_)
            tell_("the KORVIX3 is back");
        else
            tell_("another KORVIX3 is used now: the one at %s (%s)", place.c_str(), node.c_str());
        lastPlace_ = place;
    }
    wasOpen_ = true;
    if (*reached) {
        tell_("profile %d pushed to the KORVIX3", program().config.currentProfile.load());
        ReportActivation();
    } else if (!presence_.NextDue()) {
        tell_("the KORVIX3 did not take profile %d; it gets it again when it is plugged in again",
              program().config.currentProfile.load());
    }
}

int Agent::Run() {
    if (system_.takeAgentLock) {
        std::string message;
        const bool alone = system_.takeAgentLock(message);
        if (!message.empty()) tell_("%s", message.c_str());
        if (!alone) return EXIT_FAILURE_;
    }
    const int uinputError = output_.Create(system_.uinputPath);
    if (uinputError != 0) {
        TellUinputFailure(tell_, system_.uinputPath, uinputError);
        return EXIT_FAILURE_;
    }
    if (!Prepare()) return EXIT_FAILURE_;

    const Link link = Connect();
    if (link == Link::Denied) {
        session_.TellOpenFailures();
        return EXIT_FAILURE_;
    }
    if (link == Link::Incomplete) {
        tell_("the KORVIX3 was found, but not both of its vendor collections (input 0xFF00, feature 0xFF01); "
              "`kdxctl devices` lists what it has");
        return EXIT_FAILURE_;
    }
    if (link == Link::Absent)
        tell_("no KORVIX3 found (USB vendor 18F8, product 0F99); waiting for it to be plugged in (Ctrl+C stops)");
    wasOpen_ = link == Link::Ready;
    if (wasOpen_) lastPlace_ = MousePlace().first;
    // As in the program, the saves the buttons seal (DPI level, next
    // profile) are written by a thread of their own: the listener never
    // waits for the disk.
    program().saves.StartSaver(*system_.threads);
    Apply();

    std::thread listener([this] { Listen(); });
    Watch();

    // Let go at once of what a shortcut or a macro holds (a macro's thread
    // stops within its pause); the listener then sees the stop in its read
    // or its sleep and ends.
    InterruptHostActions(program(), InterruptReason::Exiting);
    StopListener(program());
    listener.join();
    // The saves sealed so far reach the disk before the agent ends.
    program().saves.Flush(SAVE_FLUSH_AT_CLOSE_MS);
    program().saves.Stop();
    system_.threads->JoinAll();
    output_.Destroy();
    SendReleaseReport(program());
    tell_("stopped");
    return EXIT_OK;
}

}  // namespace

void LendAgentSystem(AgentSystem* system) { gLentSystem = system; }

int RunAgent(AgentSystem& system, const RunOptions& options, Io io) {
    Agent agent(system, options, io);
    return agent.Run();
}

AgentSystem* LentAgentSystem() { return gLentSystem; }

}  // namespace kdx::ctl
