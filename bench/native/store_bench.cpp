// The store's everyday work through the portable profile-file layer on a real
// config.ini: loading all five profiles (as the profile buttons and the
// next-profile function do) and saving one (the save button, each push).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "base/program.h"
#include "config/config_store.h"
#include "config/profile_file.h"

namespace kdx {
namespace {

struct ConfigFile {
    PortableProfileFile files;
    std::unique_ptr<Program> program = std::make_unique<Program>();
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kdx_store_bench_" + std::to_string(getpid()) + ".ini");
    std::wstring file = path.wstring();

    ConfigFile() {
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
}  // namespace kdx
