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
#include "device/macro_player.h"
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
    // Playback's pauses, which a stop may end: the same wait.
    bool SleepPreciseUnless(uint32_t ms, WaitSignal& stop) override {
        if (stop.Raised()) return false;
        SleepPrecise(ms);
        return !stop.Raised();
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
    const uint16_t pauseMs = static_cast<uint16_t>(state.range(0));
    const int EVENTS = pauseMs >= 100 ? 20 : pauseMs >= 16 ? 60 : 200;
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
BENCHMARK(BM_MacroPauseError)->Arg(1)->Arg(5)->Arg(16)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Threads as the system starts them (joined at the end).
class RealThreads : public ThreadPort {
public:
    ~RealThreads() override {
        for (std::thread& t : threads_) t.join();
    }
    bool Start(std::function<void()> body, ThreadPriority) override {
        threads_.emplace_back(std::move(body));
        return true;
    }

private:
    std::vector<std::thread> threads_;
};

// Input that notes the time of the last release.
class ReleaseStampingInput : public fakes::FakeInput {
public:
    void Key(uint8_t vk, uint8_t scan, uint32_t flags) override {
        fakes::FakeInput::Key(vk, scan, flags);
        if (flags & KEY_UP) {
            std::lock_guard<std::mutex> guard(mutex_);
            last_ = std::chrono::steady_clock::now();
        }
    }
    std::chrono::steady_clock::time_point LastRelease() {
        std::lock_guard<std::mutex> guard(mutex_);
        return last_;
    }

private:
    std::mutex mutex_;
    std::chrono::steady_clock::time_point last_;
};

// A macro on its playback thread holding three keys in a 1 s pause, its
// button pressed again 100 ms into the pause: from that press to the last
// release (the portable clock's wait on a condition variable).
void BM_MacroStopLatency(benchmark::State& state) {
    std::vector<double> latencies;
    for (auto _ : state) {
        // Pauses on the steady clock, through the portable stop signal.
        struct WaitingClock : fakes::FakeClock {
            bool SleepPreciseUnless(uint32_t ms, WaitSignal& stop) override {
                return ClockPort::SleepPreciseUnless(ms, stop);
            }
        } waiting;
        ReleaseStampingInput input;
        RealThreads threads;
        auto program = std::make_unique<Program>();
        program->ports.clock = &waiting;
        program->ports.input = &input;
        program->ports.threads = &threads;
        MacroRecord& r = program->macros.macros[0];
        r.eventCount = 4;
        r.events[0] = {'A', ACTION_DOWN, 0};
        r.events[1] = {'B', ACTION_DOWN, 0};
        r.events[2] = {'C', ACTION_DOWN, 1000};
        r.events[3] = {'C', ACTION_UP, 0};
        program->macros.macroCount = 1;
        PressMacroButton(*program, 0);
        while (input.KeysDown().size() < 3) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto pressed = std::chrono::steady_clock::now();
        PressMacroButton(*program, 0);
        while (!input.KeysDown().empty() || PlayingMacro(*program) != -1) std::this_thread::yield();
        latencies.push_back(std::chrono::duration<double, std::milli>(input.LastRelease() - pressed).count());
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_stop_ms"] = latencies[latencies.size() / 2];
    state.counters["worst_stop_ms"] = latencies.back();
}
BENCHMARK(BM_MacroStopLatency)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kdx
