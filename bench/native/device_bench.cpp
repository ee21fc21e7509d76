// The device link against the simulated mouse: a whole push (ten reports),
// the listener from input report to action, and how closely macro playback
// keeps its pauses on this machine's clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../../tests/fakes/fake_clock.h"
#include "../../tests/fakes/fake_input.h"
#include "../../tests/fakes/fake_launcher.h"
#include "../../tests/fakes/fake_threads.h"
#include "../../tests/fakes/memory_profile_file.h"
#include "base/program.h"
#include "bench_support.h"
#include "device/discovery.h"
#include "device/listener.h"
#include "device/push.h"
#include "device/simulated_mouse.h"

namespace kdx {
namespace {

using bench::QuietUi;

struct World {
    World() {
        program = std::make_unique<Program>();
        program->ports = {&files, &mouse, &input, &launcher, &clock, &threads, &ui};
        program->paths = BuildPaths(L"C:\\KDX");
        DiscoverDevice(*program);
        program->config.settings = FactoryProfile1();
        program->config.currentProfile = 1;
    }
    SimulatedMouse mouse;
    fakes::MemoryProfileFile files;
    fakes::FakeInput input;
    fakes::FakeLauncher launcher;
    fakes::FakeClock clock;
    fakes::FakeThreads threads;
    QuietUi ui;
    std::unique_ptr<Program> program;
};

void BM_PushTenReports(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        ApplyConfiguration(*w.program);
        w.program->config.activation.blinkThreadStarted = 0;
        w.mouse.ClearReports();
    }
}
BENCHMARK(BM_PushTenReports);

// One input report through ListenerStep: a DPI step (report, redraw, save)
// or a key combination (its 20 ms hold runs on the fake clock).
void BM_ListenerReportToAction(benchmark::State& state) {
    World w;
    w.program->config.settings.keyFunction[2] = FN_COPY;
    ApplyConfiguration(*w.program);
    w.program->config.activation.driverActive = 1;
    const ReportBytes report = {6, static_cast<uint8_t>(state.range(0) ? 0xF6 : 0xF3)};
    for (auto _ : state) {
        w.mouse.InjectInput(report);
        ListenerStep(*w.program);
        state.PauseTiming();
        w.mouse.ClearReports();
        w.input.Clear();
        w.clock.ClearPauses();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) ? "dpi cycle" : "ctrl+c");
}
BENCHMARK(BM_ListenerReportToAction)->Arg(1)->Arg(0);

// The listener thread blocked in its read, woken by the mouse: the time from
// the report's arrival to the action being carried out.
void BM_ListenerWakeToAction(benchmark::State& state) {
    World w;
    w.program->config.settings.keyFunction[2] = FN_LOCK;
    ApplyConfiguration(*w.program);
    w.program->config.activation.driverActive = 1;
    std::atomic<bool> stop{false};
    std::thread listener([&] {
        while (!stop) ListenerStep(*w.program);
    });
    int locks = 0;
    for (auto _ : state) {
        w.mouse.InjectInput({6, 0xF3});
        ++locks;
        while (w.launcher.Locks() < locks) std::this_thread::yield();
    }
    stop = true;
    w.mouse.Shutdown();
    listener.join();
}
BENCHMARK(BM_ListenerWakeToAction)->UseRealTime();

// Precise pauses on the steady clock: sleep to two milliseconds short of the
// deadline, then spin up to it (what the Windows clock does with the
// performance counter).
class SteadyClock : public fakes::FakeClock {
public:
    void SleepPrecise(uint32_t ms) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        if (ms > 2) std::this_thread::sleep_until(deadline - std::chrono::milliseconds(2));
        while (std::chrono::steady_clock::now() < deadline) {
        }
    }
};

// Input that notes when each event was sent.
class StampingInput : public fakes::FakeInput {
public:
    void Key(uint8_t vk, uint8_t scan, uint32_t flags) override {
        stamps.push_back(std::chrono::steady_clock::now());
        fakes::FakeInput::Key(vk, scan, flags);
    }
    std::vector<std::chrono::steady_clock::time_point> stamps;
};

void BM_MacroPauseError(benchmark::State& state) {
    constexpr int EVENTS = 200;
    const uint16_t pauseMs = static_cast<uint16_t>(state.range(0));
    std::vector<double> errors;
    for (auto _ : state) {
        auto program = std::make_unique<Program>();
        SteadyClock clock;
        StampingInput input;
        program->ports.clock = &clock;
        program->ports.input = &input;
        MacroRecord& r = program->macros.macros[0];
        r.eventCount = EVENTS;
        for (int k = 0; k < EVENTS; ++k)
            r.events[k] = {static_cast<uint8_t>('A' + k % 26), static_cast<uint8_t>(k % 2 ? ACTION_UP : ACTION_DOWN), pauseMs};
        program->macros.macroCount = 1;
        PlayMacro(*program, 0);
        for (size_t k = 1; k < input.stamps.size(); ++k) {
            const std::chrono::duration<double, std::milli> gap = input.stamps[k] - input.stamps[k - 1];
            errors.push_back(gap.count() - pauseMs);
        }
    }
    std::sort(errors.begin(), errors.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    state.counters["median_error_ms"] = errors.empty() ? 0 : std::abs(errors[errors.size() / 2]);
    state.counters["worst_error_ms"] = errors.empty() ? 0 : std::abs(errors.back());
}
BENCHMARK(BM_MacroPauseError)->Arg(1)->Arg(5)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kdx
