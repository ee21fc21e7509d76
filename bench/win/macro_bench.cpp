// Load and save of a full macro table (12 macros of 255 events) through the
// Windows profile API.
#include <windows.h>

#include <random>

#include "base/program.h"
#include "bench_support.h"
#include "bench_registry.h"
#include "config/win32/profile_file_win32.h"
#include "macro/macro_store.h"

namespace kdx {
namespace {

using bench::QuietUi;

std::wstring BenchFile() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"kdx_macro_bench.dat";
}

void MacroTableBench() {
    win::Win32ProfileFile files;
    QuietUi ui;
    Program program;
    program.ports.files = &files;
    program.ports.ui = &ui;
    const std::wstring path = BenchFile();
    DeleteFileW(path.c_str());

    bench::FillFullTable(program.macros);

    int round = 0;
    bench::TimePerOp("macro: save full table (12 x 255 events)", 50, [&] {
        // A changed value each time, so every save really rewrites the file.
        program.macros.macros[0].events[0].delayMs = static_cast<uint16_t>(++round);
        SaveMacros(program, path);
    });
    bench::TimePerOp("macro: load full table (12 x 255 events)", 50, [&] { LoadMacros(program, path); });
    if (program.macros.macroCount != MAX_MACROS) std::printf("macro: load read %d macros\n", program.macros.macroCount);
    DeleteFileW(path.c_str());
}

const bench::Registrar kRegistrar("macro", MacroTableBench);

}  // namespace
}  // namespace kdx
