// Profiles that follow the application in front: from the moment a change of
// application has settled to the first report reaching the mouse, against
// the next-profile button's path to its first report (the same load and push
// started from the listener). Prints both and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../../tests/fakes/fake_clock.h"
#include "../../tests/fakes/fake_input.h"
#include "../../tests/fakes/fake_launcher.h"
#include "../../tests/fakes/fake_threads.h"
#include "../../tests/fakes/memory_profile_file.h"
#include "app/auto_profile.h"
#include "base/program.h"
#include "bench_support.h"
#include "config/config_store.h"
#include "device/discovery.h"
#include "device/listener.h"
#include "device/push.h"
#include "device/simulated_mouse.h"

namespace kdx {
namespace {

using Clock = std::chrono::steady_clock;

struct SwitchWorld {
    SwitchWorld() {
        program = std::make_unique<Program>();
        program->ports = {&files, &mouse, &input, &launcher, &clock, &threads, &ui};
        program->paths = BuildPaths(L"C:\\KDX");
        DiscoverDevice(*program);
        ProfileSettings s = FactoryProfile1();
        s.keyFunction[2] = FN_NEXT_PROFILE;
        for (int p = 1; p <= PROFILE_COUNT; ++p) {
            program->config.settings = s;
            SaveProfile(*program, program->paths.configPath, p);
        }
        program->config.currentProfile = 1;
        ApplyConfiguration(*program);
        program->config.activation.driverActive = 1;
        mouse.SetReportLog([this](const std::string&) {
            if (!seen) {
                first = Clock::now();
                seen = true;
            }
        });
        AppProfileSettings rules;
        rules.enabled = true;
        rules.rules = {{2, L"game.exe"}, {1, L"edit.exe"}};
        decider.SetSettings(rules);
    }
    SimulatedMouse mouse;
    fakes::MemoryProfileFile files;
    fakes::FakeInput input;
    fakes::FakeLauncher launcher;
    fakes::FakeClock clock;
    fakes::FakeThreads threads;
    bench::QuietUi ui;
    std::unique_ptr<Program> program;
    AutoProfileDecider decider;
    Clock::time_point first;
    bool seen = false;
};

double g_autoNs = 0, g_buttonNs = 0;

void PrintRatio() {
    if (g_autoNs > 0 && g_buttonNs > 0)
        std::printf("settled change / next-profile button, to first report: %.2f\n", g_autoNs / g_buttonNs);
}

// The figure of the last (longest) run of each; the ratio once, at the end.
void Report(benchmark::State& state, double totalNs, double& figure) {
    static const int registered = std::atexit(PrintRatio);
    (void)registered;
    figure = totalNs / static_cast<double>(state.iterations());
    state.counters["to_first_report_ns"] = figure;
}

// The settle itself is the fake clock's; what is timed starts when it is over.
void BM_SettledChangeToFirstReport(benchmark::State& state) {
    SwitchWorld w;
    uint64_t now = 0;
    const wchar_t* apps[] = {L"D:\\Games\\game.exe", L"C:\\Tools\\edit.exe"};
    double total = 0;
    int i = 0;
    for (auto _ : state) {
        w.decider.OnForeground(now, apps[i++ % 2], false);
        now += APP_SETTLE_MS;
        w.seen = false;
        const Clock::time_point start = Clock::now();
        if (auto s = w.decider.Decide(now, w.program->config.currentProfile)) SwitchToProfile(*w.program, s->profile);
        total += std::chrono::duration<double, std::nano>(w.first - start).count();
        w.program->config.activation.driverActive = 1;
        w.mouse.ClearReports();
    }
    Report(state, total, g_autoNs);
}
BENCHMARK(BM_SettledChangeToFirstReport);

void BM_NextProfileButtonToFirstReport(benchmark::State& state) {
    SwitchWorld w;
    double total = 0;
    for (auto _ : state) {
        w.seen = false;
        const Clock::time_point start = Clock::now();
        PerformButtonFunction(*w.program, 3);
        total += std::chrono::duration<double, std::nano>(w.first - start).count();
        w.program->config.activation.driverActive = 1;
        w.mouse.ClearReports();
    }
    Report(state, total, g_buttonNs);
}
BENCHMARK(BM_NextProfileButtonToFirstReport);

}  // namespace
}  // namespace kdx
