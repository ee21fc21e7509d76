// Macro playback timing under Windows' own clock: how far each pause of a
// macro strays from its delay and what processor time it costs, waiting the
// way playback does now and the earlier way; how soon a second press of its
// button stops a macro in the middle of a long pause; the listener from a
// press to its action, reading as it reads now (overlapped, beside the
// link's cancel) and as it read before (synchronously), and what it costs
// while nothing is pressed; and a push to the simulated mouse.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cwchar>
#include <memory>
#include <utility>
#include <vector>

#include "../../tests/fakes/forwarding_bus.h"
#include "base/program.h"
#include "bench_support.h"
#include "bench_registry.h"
#include "app/win32/ports_win32.h"
#include "device/discovery.h"
#include "device/listener.h"
#include "device/macro_player.h"
#include "device/push.h"
#include "device/simulated_mouse.h"
#include "device/win32/hid_win32.h"
#include "platform/win32/clock_win32.h"

namespace kdx {
namespace {

// Input that only notes when each event was sent.
class StampingInput : public InputPort {
public:
    void Key(uint8_t, uint8_t, uint32_t) override { Stamp(); }
    void Mouse(uint32_t) override { Stamp(); }
    uint32_t MapVirtualKey(uint32_t) override { return 0; }
    std::vector<int64_t> stamps;

private:
    void Stamp() {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        stamps.push_back(now.QuadPart);
    }
};

struct PauseFigures {
    double median = 0, p99 = 0, worst = 0;  // error, ms
    double cpuMs = 0;                        // processor time per pause
};

double CpuMsOf(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(thread, &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) { return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0; };
    return ms(kernel) + ms(user);
}

double ThreadCpuMs() { return CpuMsOf(GetCurrentThread()); }

// One macro of `events` events, each followed by a pause of pauseMs, played
// as the listener plays it; the error of each pause from the send times.
PauseFigures MacroPauses(win::Win32Clock::PreciseWait wait, uint16_t pauseMs, int events) {
    auto program = std::make_unique<Program>();
    win::Win32Clock clock(wait);
    StampingInput input;
    program->ports.clock = &clock;
    program->ports.input = &input;
    MacroRecord& r = program->macros.macros[0];
    events = std::min(events, MAX_MACRO_EVENTS);  // a record holds no more
    r.eventCount = static_cast<uint8_t>(events);
    for (int k = 0; k < events; ++k)
        r.events[k] = {static_cast<uint8_t>('A' + k % 26), static_cast<uint8_t>(k % 2 ? ACTION_UP : ACTION_DOWN), pauseMs};
    program->macros.macroCount = 1;
    const double cpuBefore = ThreadCpuMs();
    PlayMacro(*program, 0);
    const double cpu = ThreadCpuMs() - cpuBefore;

    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    std::vector<double> errors;
    for (size_t k = 1; k < input.stamps.size(); ++k)
        errors.push_back(std::abs((input.stamps[k] - input.stamps[k - 1]) * 1000.0 / f.QuadPart - pauseMs));
    std::sort(errors.begin(), errors.end());
    PauseFigures figures;
    figures.median = errors[errors.size() / 2];
    figures.p99 = errors[std::min(errors.size() - 1, errors.size() * 99 / 100)];
    figures.worst = errors.back();
    figures.cpuMs = cpu / events;
    return figures;
}

// The precise pause as it waits now (a high-resolution timer where the
// system has one, a half-millisecond spin) against the earlier way (Sleep
// with a raised timer resolution, two milliseconds spun), in one run.
void PauseTiming() {
    win::Win32Clock probe;
    std::printf("device: precise pauses; high-resolution timer %s\n",
                probe.HighResolutionTimer() ? "available" : "not available (both rows wait alike)");
    struct Size {
        uint16_t ms;
        int events;
    };
    for (const Size size : {Size{1, 250}, Size{5, 200}, Size{16, 100}, Size{100, 30}}) {
        const PauseFigures before = MacroPauses(win::Win32Clock::PreciseWait::SleepAndSpin, size.ms, size.events);
        const PauseFigures after = MacroPauses(win::Win32Clock::PreciseWait::Best, size.ms, size.events);
        for (const auto& [label, f] : {std::pair{"sleep+spin", before}, std::pair{"timer     ", after}})
            std::printf("device: pause %3u ms x %3d %s: error median %.3f  p99 %.3f  worst %.3f ms; cpu %.3f ms/pause\n",
                        size.ms, size.events, label, f.median, f.p99, f.worst, f.cpuMs);
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("device: pause %3u ms timer/sleep+spin: median error x%.2f, worst x%.2f, cpu x%.2f\n", size.ms,
                    ratio(after.median, before.median), ratio(after.worst, before.worst), ratio(after.cpuMs, before.cpuMs));
        std::fflush(stdout);
    }
}

// Input that notes the time of the last release it is sent.
class ReleaseStampingInput : public InputPort {
public:
    void Key(uint8_t, uint8_t, uint32_t flags) override {
        if (flags & KEY_UP) Stamp();
        else ++presses;
    }
    void Mouse(uint32_t flags) override {
        if (flags & (MOUSE_LEFT_UP | MOUSE_RIGHT_UP | MOUSE_MIDDLE_UP)) Stamp();
        else ++presses;
    }
    uint32_t MapVirtualKey(uint32_t) override { return 0; }
    std::atomic<int> presses{0};
    std::atomic<int> releases{0};
    std::atomic<int64_t> lastRelease{0};

private:
    void Stamp() {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        lastRelease = now.QuadPart;
        ++releases;
    }
};

// A macro holding three keys and a mouse button in a 1 s pause, on its own
// playback thread; its button pressed again 300 ms into the pause. From that
// press to the last release, in ms.
double StopLatency(win::Win32Clock::PreciseWait wait) {
    auto program = std::make_unique<Program>();
    win::Win32Clock clock(wait);
    win::Win32ThreadPort threads;
    ReleaseStampingInput input;
    program->ports.clock = &clock;
    program->ports.input = &input;
    program->ports.threads = &threads;
    MacroRecord& r = program->macros.macros[0];
    r.eventCount = 5;
    r.events[0] = {0xA0, ACTION_DOWN, 0};
    r.events[1] = {'A', ACTION_DOWN, 0};
    r.events[2] = {VK_MOUSE_LEFT, ACTION_DOWN, 0};
    r.events[3] = {'B', ACTION_DOWN, 1000};
    r.events[4] = {'B', ACTION_UP, 0};
    program->macros.macroCount = 1;
    PressMacroButton(*program, 0);
    while (input.presses < 4) Sleep(1);
    Sleep(300);
    LARGE_INTEGER pressed, f;
    QueryPerformanceCounter(&pressed);
    PressMacroButton(*program, 0);
    while (input.releases < 4 || PlayingMacro(*program) != -1) Sleep(0);
    QueryPerformanceFrequency(&f);
    // The playback thread has let go of its clock once it is no longer playing.
    Sleep(20);
    return (input.lastRelease - pressed.QuadPart) * 1000.0 / f.QuadPart;
}

void StopTiming() {
    for (auto [label, wait] : {std::pair{"sleep+spin", win::Win32Clock::PreciseWait::SleepAndSpin},
                               std::pair{"timer     ", win::Win32Clock::PreciseWait::Best}}) {
        std::vector<double> latencies;
        for (int i = 0; i < 5; ++i) latencies.push_back(StopLatency(wait));
        std::sort(latencies.begin(), latencies.end());
        std::printf("device: stop in a 1 s pause %s: press to last release median %.3f  worst %.3f ms\n", label,
                    latencies[latencies.size() / 2], latencies.back());
        std::fflush(stdout);
    }
}

using bench::QuietUi;

// The input collection played by a message pipe: one write is one report,
// and the system's bus reads it with the same calls it reads a mouse with.
class PipeCollection {
public:
    PipeCollection() {
        static int counter = 0;
        wchar_t name[64];
        swprintf(name, 64, L"\\\\.\\pipe\\kdx-bench-%lu-%d", GetCurrentProcessId(), counter++);
        path = name;
        server_ = CreateNamedPipeW(name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_MESSAGE, 1, 4096, 4096, 0, nullptr);
    }
    ~PipeCollection() { Unplug(); }
    void Press() {
        const uint8_t report[SimulatedMouse::INPUT_LENGTH] = {6, 0xF3};
        DWORD written = 0;
        WriteFile(server_, report, sizeof report, &written, nullptr);
    }
    // The reader's read fails, as when a mouse goes.
    void Unplug() {
        if (server_ != INVALID_HANDLE_VALUE) CloseHandle(server_);
        server_ = INVALID_HANDLE_VALUE;
    }
    std::wstring path;

private:
    HANDLE server_;
};

// Notes when the listener's action (a key press) went out.
class ActionStamp : public InputPort {
public:
    void Key(uint8_t, uint8_t, uint32_t flags) override {
        if (flags & KEY_UP) return;
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        at = now.QuadPart;
        ++actions;
    }
    void Mouse(uint32_t) override {}
    uint32_t MapVirtualKey(uint32_t) override { return 0; }
    std::atomic<int> actions{0};
    std::atomic<int64_t> at{0};
};

class CountingClock : public win::Win32Clock {
public:
    void Sleep(uint32_t ms) override {
        ++sleeps;
        win::Win32Clock::Sleep(ms);
    }
    std::atomic<int> sleeps{0};
};

// The listener's thread as it runs in the program, on a pipe or on no mouse.
struct ListenerRun {
    ListenerRun(win::HidWin32Bus::Reads reads, bool withMouse) : system(reads), bus(system) {
        program = std::make_unique<Program>();
        program->ports.hid = &bus;
        program->ports.input = &input;
        program->ports.clock = &clock;
        program->ports.ui = &ui;
        program->config.settings.keyFunction[2] = FN_MUTE;
        program->config.activation.driverActive = 1;
        if (withMouse) {
            program->device.readCaps.inputReportByteLength = SimulatedMouse::INPUT_LENGTH;
            program->device.readHandle = system.Open(pipe.path, HidAccess::Read);
            program->device.devicePresent = 1;
        }
        listener = std::thread([this] {
            HANDLE self = nullptr;
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
            thread = self;
            ListenerThread(*program);
        });
        while (!thread) Sleep(1);
    }
    ~ListenerRun() {
        StopListener(*program);
        pipe.Unplug();
        listener.join();
        if (IsValidHandle(program->device.readHandle)) system.Close(program->device.readHandle);
        CloseHandle(thread);
    }
    double CpuMs() const { return CpuMsOf(thread); }

    PipeCollection pipe;
    win::HidWin32Bus system;
    fakes::ReadCountingBus bus;
    ActionStamp input;
    CountingClock clock;
    QuietUi ui;
    std::unique_ptr<Program> program;
    std::atomic<HANDLE> thread{nullptr};
    std::thread listener;
};

// From the report written to the time the mute key goes out, in ms, for
// `presses` presses a few milliseconds apart (the listener waiting each time).
std::vector<double> PressToAction(win::HidWin32Bus::Reads reads, int presses) {
    ListenerRun run(reads, true);
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    std::vector<double> latencies;
    for (int i = 0; i < presses; ++i) {
        Sleep(3);
        const int before = run.input.actions;
        LARGE_INTEGER pressed;
        QueryPerformanceCounter(&pressed);
        run.pipe.Press();
        while (run.input.actions == before) Sleep(0);
        latencies.push_back((run.input.at - pressed.QuadPart) * 1000.0 / f.QuadPart);
    }
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

void ReadLatency() {
    constexpr int PRESSES = 300;
    const std::vector<double> before = PressToAction(win::HidWin32Bus::Reads::Synchronous, PRESSES);
    const std::vector<double> after = PressToAction(win::HidWin32Bus::Reads::Overlapped, PRESSES);
    auto at = [](const std::vector<double>& v, size_t percent) {
        return v[std::min(v.size() - 1, v.size() * percent / 100)];
    };
    for (const auto& [label, v] : {std::pair{"synchronous read", before}, std::pair{"overlapped read ", after}})
        std::printf("device: press to action, %s: median %.3f  p99 %.3f  worst %.3f ms (%d presses)\n", label,
                    at(v, 50), at(v, 99), v.back(), PRESSES);
    std::printf("device: press to action overlapped/synchronous: median x%.2f (%+.3f ms), p99 x%.2f\n",
                at(after, 50) / at(before, 50), at(after, 50) - at(before, 50), at(after, 99) / at(before, 99));
    std::fflush(stdout);
}

// A listener with nothing to read for two seconds: the reads it starts and
// the pauses it takes after its first wait (each one a wake-up), and its
// processor time; with the mouse waiting in a read, and with no mouse.
void IdleListener() {
    constexpr DWORD IDLE_MS = 2000;
    struct Row {
        const char* label;
        win::HidWin32Bus::Reads reads;
        bool withMouse;
    };
    for (const Row& row : {Row{"mouse there, overlapped read ", win::HidWin32Bus::Reads::Overlapped, true},
                           Row{"mouse there, synchronous read", win::HidWin32Bus::Reads::Synchronous, true},
                           Row{"no mouse                     ", win::HidWin32Bus::Reads::Overlapped, false}}) {
        ListenerRun run(row.reads, row.withMouse);
        Sleep(100);  // into its wait
        const int reads = run.bus.reads, sleeps = run.clock.sleeps;
        const double cpu = run.CpuMs();
        Sleep(IDLE_MS);
        const double wakeups = (run.bus.reads - reads + run.clock.sleeps - sleeps) * 1000.0 / IDLE_MS;
        std::printf("device: idle listener, %s: %.1f wake-ups/s, cpu %.3f ms/s\n", row.label, wakeups,
                    (run.CpuMs() - cpu) * 1000.0 / IDLE_MS);
    }
    std::fflush(stdout);
}

class NoFiles : public ProfileFilePort {
public:
    std::wstring Read(const std::wstring&, const std::wstring&, const std::wstring&, size_t) override { return {}; }
    bool Write(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&) override { return true; }
    bool Exists(const std::wstring&) override { return false; }
};

class NoThreads : public ThreadPort {
public:
    bool Start(std::function<void()>, ThreadPriority) override { return true; }
};

void DeviceBench() {
    PauseTiming();
    StopTiming();
    ReadLatency();
    IdleListener();

    SimulatedMouse mouse;
    QuietUi ui;
    NoFiles files;
    NoThreads threads;
    auto program = std::make_unique<Program>();
    program->ports.hid = &mouse;
    program->ports.ui = &ui;
    program->ports.files = &files;
    program->ports.threads = &threads;
    DiscoverDevice(*program);
    program->config.settings = FactoryProfile1();
    bench::TimePerOp("device: push of ten reports to the simulated mouse", 2000, [&] {
        ApplyConfiguration(*program);
        mouse.ClearReports();
    });
}

const bench::Registrar kRegistrar("device", DeviceBench);

}  // namespace
}  // namespace kdx
