// Macro playback timing under Windows' own clock: how far each pause of a
// macro strays from its delay and what processor time it costs, waiting the
// way playback does now and the earlier way; and a push to the simulated mouse.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "base/program.h"
#include "bench_support.h"
#include "bench_registry.h"
#include "device/discovery.h"
#include "device/listener.h"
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
    for (const Size size : {Size{1, 400}, Size{5, 200}, Size{30, 100}, Size{100, 30}}) {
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
