// The store's everyday work through the portable profile-file layer on a real
// config.ini: loading all five profiles (as the profile buttons and the
// next-profile function do) and saving one (the save button, each push).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/program.h"
#include "config/config_store.h"
#include "config/profile_file.h"
#include "device/push.h"

namespace kdx {
namespace {

struct ConfigFile {
    PortableProfileFile files;
    std::unique_ptr<Program> program = std::make_unique<Program>();
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kdx_store_bench_" + std::to_string(getpid()) + ".ini");
    std::wstring file = path.wstring();

    ConfigFile() {
        static int made = 0;
        path += "." + std::to_string(++made);
        file = path.wstring();
        program->ports.files = &files;
        // A shipped file: Init, five profiles, the last push and four reset sections.
        std::filesystem::remove(path);
        program->config.settings = FactoryProfile1();
        files.Write(file, L"Init", L"CurConfig", L"1");
        for (int n = 1; n <= 6; ++n) SaveProfile(*program, file, n);
        for (int n = 2; n <= 5; ++n) {
            for (const ProfileEntry& e : ProfileEntries(program->config.settings))
                files.Write(file, L"CfgReset" + std::to_wstring(n), e.key, std::to_wstring(e.value));
        }
    }
    ~ConfigFile() { std::filesystem::remove(path); }
};

void BM_LoadFiveProfiles(benchmark::State& state) {
    ConfigFile config;
    for (auto _ : state) {
        for (int n = 1; n <= 5; ++n) LoadProfile(*config.program, config.file, n, false);
        benchmark::DoNotOptimize(config.program->config.settings.keyFunction[0]);
    }
}
BENCHMARK(BM_LoadFiveProfiles)->Unit(benchmark::kMicrosecond);

// Alternating values so that every key really changes and the file is
// rewritten each time, as after an edit.
void BM_SaveOneProfile(benchmark::State& state) {
    ConfigFile config;
    int round = 0;
    for (auto _ : state) {
        config.program->config.settings.keyFunction[0] = 1 + (++round % 2);
        config.program->config.settings.dpiLevel = round % 4;
        benchmark::DoNotOptimize(SaveProfile(*config.program, config.file, 3));
    }
}
BENCHMARK(BM_SaveOneProfile)->Unit(benchmark::kMicrosecond);

void BM_LoadFiveAndSaveOne(benchmark::State& state) {
    ConfigFile config;
    int round = 0;
    for (auto _ : state) {
        for (int n = 1; n <= 5; ++n) LoadProfile(*config.program, config.file, n, false);
        config.program->config.settings.dpiLevel = ++round % 4;
        benchmark::DoNotOptimize(SaveProfile(*config.program, config.file, 3));
    }
}
BENCHMARK(BM_LoadFiveAndSaveOne)->Unit(benchmark::kMicrosecond);

}  // namespace

// Before and after saves became transactions, measured in one run: "before"
// is the old path, one read and one replacement of the file per key (reads
// too go key by key), without flushing to the disk; "after" is one reading and
// one durable replacement per operation (the temporary file and its folder
// flushed). Counters: microseconds per operation and the ratios.
namespace {

// The old per-key path: the port's default ReadMany and WriteMany loop over
// Read and Write.
class PerKeyFiles : public ProfileFilePort {
public:
    std::wstring Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                      size_t bufferSize) override {
        return real_.Read(file, section, key, bufferSize);
    }
    bool Write(const std::wstring& file, const std::wstring& section, const std::wstring& key,
               const std::wstring& value) override {
        return real_.Write(file, section, key, value);
    }
    bool Exists(const std::wstring& file) override { return real_.Exists(file); }

private:
    NativeFileStore store_{false};
    PortableProfileFile real_{store_};
};

template <typename Op>
void BeforeAfter(benchmark::State& state, Op op) {
    PerKeyFiles perKey;
    NativeFileStore quickStore(false);
    PortableProfileFile quick(quickStore);
    ConfigFile before, after, afterQuick;
    before.program->ports.files = &perKey;
    afterQuick.program->ports.files = &quick;
    double beforeUs = 0, afterUs = 0, quickUs = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const auto t0 = std::chrono::steady_clock::now();
        op(*before.program, before.file, round);
        const auto t1 = std::chrono::steady_clock::now();
        // The unflushed ones first: a rename right after a flush waits for it.
        op(*afterQuick.program, afterQuick.file, round);
        const auto t2 = std::chrono::steady_clock::now();
        op(*after.program, after.file, round);
        const auto t3 = std::chrono::steady_clock::now();
        beforeUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        quickUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
        afterUs += std::chrono::duration<double, std::micro>(t3 - t2).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["before_us"] = beforeUs / n;
    state.counters["after_us"] = afterUs / n;
    state.counters["before/after"] = afterUs > 0 ? beforeUs / afterUs : 0;
    // The same transaction without the flushes to the disk: what batching
    // alone gains, apart from what durability costs.
    state.counters["after_noflush_us"] = quickUs / n;
    state.counters["before/after_noflush"] = quickUs > 0 ? beforeUs / quickUs : 0;
}

void BM_SaveProfileBeforeAfter(benchmark::State& state) {
    BeforeAfter(state, [](Program& program, const std::wstring& file, int round) {
        program.config.settings.keyFunction[0] = 1 + round % 2;
        program.config.settings.dpiLevel = round % 4;
        benchmark::DoNotOptimize(SaveProfile(program, file, 3));
    });
}
BENCHMARK(BM_SaveProfileBeforeAfter)->Unit(benchmark::kMicrosecond);

// The push's writes: CurConfig, Config6 and the current profile (no mouse).
void BM_PushBeforeAfter(benchmark::State& state) {
    BeforeAfter(state, [](Program& program, const std::wstring& file, int round) {
        program.paths.configPath = file;
        program.config.currentProfile = 2 + round % 2;
        program.config.settings.dpiLevel = round % 4;
        ApplyConfiguration(program);
    });
}
BENCHMARK(BM_PushBeforeAfter)->Unit(benchmark::kMicrosecond);

void BM_LoadProfileBeforeAfter(benchmark::State& state) {
    BeforeAfter(state, [](Program& program, const std::wstring& file, int round) {
        LoadProfile(program, file, 1 + round % 5, false);
    });
}
BENCHMARK(BM_LoadProfileBeforeAfter)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kdx
