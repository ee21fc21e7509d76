// Macro playback timing under Windows' own clock: how far each pause of a
// macro of many short pauses strays from its delay, with the timer
// resolution raised as playback does; and a push to the simulated mouse.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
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

void MacroPauseError(uint16_t pauseMs, int events) {
    auto program = std::make_unique<Program>();
    win::Win32Clock clock;
    StampingInput input;
    program->ports.clock = &clock;
    program->ports.input = &input;
    MacroRecord& r = program->macros.macros[0];
    r.eventCount = static_cast<uint8_t>(events);
    for (int k = 0; k < events; ++k)
        r.events[k] = {static_cast<uint8_t>('A' + k % 26), static_cast<uint8_t>(k % 2 ? ACTION_UP : ACTION_DOWN), pauseMs};
    program->macros.macroCount = 1;
    PlayMacro(*program, 0);

    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    std::vector<double> errors;
    for (size_t k = 1; k < input.stamps.size(); ++k)
        errors.push_back(std::abs((input.stamps[k] - input.stamps[k - 1]) * 1000.0 / f.QuadPart - pauseMs));
    std::sort(errors.begin(), errors.end());
    std::printf("device: macro pauses of %2u ms x %d: median error %.3f ms, worst %.3f ms\n", pauseMs, events,
                errors[errors.size() / 2], errors.back());
    std::fflush(stdout);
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
    MacroPauseError(1, 200);
    MacroPauseError(5, 100);
    MacroPauseError(16, 40);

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
