// A DPI press on the mouse to its report at the mouse, with a slow disk: a
// store that takes 200 ms for each commit. "before" is the old path, the
// listener committing each save itself (no saver thread: the next press
// waits behind it); "after" hands the sealed save to the saver thread.
// Presses come every 50 ms, faster than the disk. Counters: the worst and
// mean latency of each, and before/after.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "../../tests/fakes/fake_clock.h"
#include "../../tests/fakes/fake_input.h"
#include "../../tests/fakes/fake_launcher.h"
#include "../../tests/fakes/fake_threads.h"
#include "../../tests/fakes/text_profile_file.h"
#include "base/program.h"
#include "bench_support.h"
#include "config/profile_file.h"
#include "device/discovery.h"
#include "device/listener.h"
#include "device/push.h"
#include "device/simulated_mouse.h"

namespace kdx {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto COMMIT_TIME = std::chrono::milliseconds(200);
constexpr auto PRESS_INTERVAL = std::chrono::milliseconds(50);
constexpr int PRESSES = 6;

class SlowDisk : public fakes::MemoryFileStore {
public:
    Result ReplaceByTemp(const std::wstring& path) override {
        std::this_thread::sleep_for(COMMIT_TIME);
        return MemoryFileStore::ReplaceByTemp(path);
    }
};

struct Latency {
    double worstMs = 0, meanMs = 0;
};

// PRESSES presses of a DPI button, each timed from its input report to the
// DPI report reaching the mouse.
Latency Measure(bool saverThread) {
    SimulatedMouse mouse;
    SlowDisk disk;
    PortableProfileFile files(disk);
    fakes::FakeInput input;
    fakes::FakeLauncher launcher;
    fakes::FakeClock clock;
    fakes::FakeThreads threads(fakes::FakeThreads::Mode::Real);
    bench::QuietUi ui;
    auto program = std::make_unique<Program>();
    program->ports = {&files, &mouse, &input, &launcher, &clock, &threads, &ui};
    program->paths = BuildPaths(L"C:\\KDX");
    DiscoverDevice(*program);
    program->config.settings = FactoryProfile1();  // button 6 steps the DPI level
    program->config.currentProfile = 1;
    ApplyConfiguration(*program);
    program->config.activation.driverActive = 1;
    if (saverThread) program->saves.StartSaver(threads);

    std::atomic<bool> stop{false};
    std::thread listener([&] {
        while (!stop) ListenerStep(*program);
    });
    std::vector<double> latencies;
    size_t reports = mouse.FeatureReports().size();
    auto next = Clock::now();
    for (int i = 0; i < PRESSES; ++i) {
        std::this_thread::sleep_until(next);
        next += PRESS_INTERVAL;
        const auto pressed = Clock::now();
        mouse.InjectInput({6, 0xF6});
        while (mouse.FeatureReports().size() <= reports) std::this_thread::yield();
        ++reports;
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
        // A press that waited has moved the next one later: keep the pace.
        next = std::max(next, Clock::now());
    }
    stop = true;
    mouse.Shutdown();
    listener.join();
    program->saves.Flush(10000);
    program->saves.Stop();

    Latency l;
    for (double ms : latencies) {
        l.worstMs = std::max(l.worstMs, ms);
        l.meanMs += ms / latencies.size();
    }
    return l;
}

void BM_DpiPressToReportWithSlowDisk(benchmark::State& state) {
    Latency before, after;
    for (auto _ : state) {
        before = Measure(false);
        after = Measure(true);
    }
    state.counters["before_worst_ms"] = before.worstMs;
    state.counters["before_mean_ms"] = before.meanMs;
    state.counters["after_worst_ms"] = after.worstMs;
    state.counters["after_mean_ms"] = after.meanMs;
    state.counters["before/after"] = after.worstMs > 0 ? before.worstMs / after.worstMs : 0;
}
BENCHMARK(BM_DpiPressToReportWithSlowDisk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kdx
