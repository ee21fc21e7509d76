#include "agent.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/utf8.h"
#include "device/device_link.h"
#include "device/discovery.h"
#include "device/host_actions.h"
#include "device/hidraw_bus.h"
#include "device/listener.h"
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
          session_("run", io, system.bus) {}

    int Run();

private:
    enum class Link { Ready, Absent, Denied, Incomplete };

    Program& program() { return session_.program(); }
    bool Prepare();
    Link Connect();
    void CloseLink();
    void Apply();
    void ReportActivation();
    void Listen(bool connected);
    bool WaitForMouse();
    void TellUnmapped(uint8_t virtualKey);

    AgentSystem& system_;
    RunOptions options_;
    Io io_;
    Teller tell_;
    AgentUi ui_;
    UinputOutput output_;
    DeviceSession session_;
    std::unique_ptr<LinuxLauncher> launcher_;
    // The prompt last told (listener thread, or the caller's before it starts).
    bool toldWaiting_ = false;
};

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
    DiscoverDevice(p);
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

void Agent::Apply() {
    ApplyConfiguration(program());
    tell_("profile %d pushed to the KORVIX3", program().config.currentProfile.load());
    ReportActivation();
}

void Agent::ReportActivation() {
    const DriverActivation& a = program().config.activation;
    const bool waiting = a.driverActive == 0;
    if (waiting && !toldWaiting_)
        tell_("Configuration done,click key [%d] to start driver", a.activationButton.load());
    else if (!waiting && toldWaiting_)
        tell_("OK,driver is working...");
    toldWaiting_ = waiting;
}

bool Agent::WaitForMouse() {
    bool toldDenied = false;
    for (;;) {
        if (system_.signals->WaitForDevices(MOUSE_RESCAN_MS) == Wake::Stop) return false;
        const Link link = Connect();
        if (link == Link::Ready) return true;
        // Access comes a moment after the node: udev sets it once the node is there.
        if (link == Link::Denied && !toldDenied) toldDenied = session_.TellOpenFailures();
    }
}

void Agent::Listen(bool connected) {
    AgentSignals& signals = *system_.signals;
    for (;;) {
        if (!connected) {
            if (!WaitForMouse()) return;
            tell_("the KORVIX3 is back");
            Apply();
            connected = true;
        }
        if (signals.StopRequested()) return;
        if (ListenerStep(program())) {
            ReportActivation();
            continue;
        }
        if (signals.StopRequested()) return;
        // A read fails when the mouse is gone: nothing may stay pressed, and
        // the handles are closed so that its next arrival opens fresh ones.
        InterruptHostActions(program(), InterruptReason::Unplugged);
        CloseLink();
        tell_("the KORVIX3 is gone; waiting for it to be plugged in again");
        connected = false;
    }
}

int Agent::Run() {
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
    else
        Apply();

    std::thread listener([this, link] { Listen(link == Link::Ready); });
    system_.signals->WaitForStop();

    // Let go at once of what a shortcut holds; the listener then sees the
    // stop in its read or its wait and ends.
    InterruptHostActions(program(), InterruptReason::Exiting);
    listener.join();
    if (system_.threads) system_.threads->JoinAll();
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
