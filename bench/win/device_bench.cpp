// Macro playback timing under Windows' own clock: how far each pause of a
// macro strays from its delay and what processor time it costs, waiting the
// way playback does now and the earlier way; how soon a second press of its
// button stops a macro in the middle of a long pause; and a push to the
// simulated mouse.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "base/program.h"
#include "bench_support.h"
#include "bench_registry.h"
#include "app/win32/ports_win32.h"
#include "device/discovery.h"
#include "device/listener.h"
#include "device/macro_player.h"
#include "device/push.h"
#include "device/simulated_mouse.h"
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

double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) { return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0; };
    return ms(kernel) + ms(user);
}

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
