// Load and save of a full macro table (12 macros of 255 events) through the
// portable profile-file layer on a real file, and the digit codec alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "base/program.h"
#include "bench_support.h"
#include "config/profile_file.h"
#include "macro/macro_digits.h"
#include "macro/macro_store.h"

namespace kdx {
namespace {

using bench::QuietUi;

using bench::FillFullTable;

struct FullTableFile {
    // Declared before program, which keeps pointers to both: members are destroyed in reverse
    // order, so the ports outlive it.
    PortableProfileFile files;
    QuietUi ui;
    Program program;
    std::wstring path;
    FullTableFile() {
        program.ports.files = &files;
        program.ports.ui = &ui;
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "kdx_macro_bench.dat";
        // A file left by an interrupted run would otherwise be there when the first save happens.
        std::filesystem::remove(p);
        const std::string narrow = p.string();
        path.assign(narrow.begin(), narrow.end());
        FillFullTable(program.macros);
        // Saving here, outside any timed loop, gives the load benchmark its file and the save
        // benchmark a first version to replace.
        SaveMacros(program, path);
    }
    ~FullTableFile() {
        const std::string narrow(path.begin(), path.end());
        std::remove(narrow.c_str());
    }
};

void BM_LoadFullTable(benchmark::State& state) {
    FullTableFile f;
    for (auto _ : state) {
        LoadMacros(f.program, f.path);
        benchmark::DoNotOptimize(f.program.macros.macroCount);
    }
}
BENCHMARK(BM_LoadFullTable)->Unit(benchmark::kMicrosecond);

void BM_SaveFullTable(benchmark::State& state) {
    FullTableFile f;
    // Alternate two tables so that every save really rewrites the records.
    MacroTable other = f.program.macros;
    // Flipping the lowest bit of the first delay makes each record differ from its twin by 1 ms: 6
    // becomes 7, 7 becomes 6.
    for (MacroRecord& r : other.macros) r.events[0].delayMs ^= 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Swapping with the clock paused leaves only the save timed. Odd iterations save the
        // changed records, even ones the originals.
        for (int i = 0; i < MAX_MACROS; ++i) std::swap(f.program.macros.macros[i], other.macros[i]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SaveMacros(f.program, f.path));
    }
}
BENCHMARK(BM_SaveFullTable)->Unit(benchmark::kMicrosecond);

void BM_RecordDigitsRoundTrip(benchmark::State& state) {
    MacroTable table;
    FillFullTable(table);
    // Encoded once, before the loop, so the timing covers only bytes to digits and back, for one
    // record of 255 events.
    const MacroBytes bytes = EncodeMacroBytes(table.macros[0]);
    for (auto _ : state) {
        const std::wstring digits = EncodeMacroDigits(bytes);
        benchmark::DoNotOptimize(DecodeMacroDigits(digits));
    }
}
BENCHMARK(BM_RecordDigitsRoundTrip);

}  // namespace
}  // namespace kdx
