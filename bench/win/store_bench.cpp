// The store's everyday work through the Windows profile API on a real
// config.ini: loading all five profiles and saving one, and the same through
// the portable layer for comparison.
#include <windows.h>

#include <memory>

#include "base/program.h"
#include "bench_registry.h"
#include "config/config_store.h"
#include "config/profile_file.h"
#include "config/win32/profile_file_win32.h"

namespace kdx {
namespace {

std::wstring BenchFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

void StoreBenchWith(ProfileFilePort& files, const char* layer, const wchar_t* fileName) {
    auto program = std::make_unique<Program>();
    program->ports.files = &files;
    const std::wstring path = BenchFile(fileName);
    DeleteFileW(path.c_str());

    // A shipped file: Init, five profiles, the last push and four reset sections.
    program->config.settings = FactoryProfile1();
    files.Write(path, L"Init", L"CurConfig", L"1");
    for (int n = 1; n <= 6; ++n) SaveProfile(*program, path, n);
    for (int n = 2; n <= 5; ++n) {
        for (const ProfileEntry& e : ProfileEntries(program->config.settings))
            files.Write(path, L"CfgReset" + std::to_wstring(n), e.key, std::to_wstring(e.value));
    }

    const std::string prefix = std::string("store (") + layer + "): ";
    bench::TimePerOp((prefix + "load five profiles").c_str(), 200, [&] {
        for (int n = 1; n <= 5; ++n) LoadProfile(*program, path, n, false);
    });
    int round = 0;
    bench::TimePerOp((prefix + "save one profile").c_str(), 100, [&] {
        // A changed value each time, so every save really rewrites the file.
        program->config.settings.keyFunction[0] = 1 + (++round % 2);
        SaveProfile(*program, path, 3);
    });
    bench::TimePerOp((prefix + "load five + save one").c_str(), 100, [&] {
        for (int n = 1; n <= 5; ++n) LoadProfile(*program, path, n, false);
        program->config.settings.dpiLevel = ++round % 4;
        SaveProfile(*program, path, 3);
    });
    DeleteFileW(path.c_str());
}

void StoreBench() {
    win::Win32ProfileFile api;
    StoreBenchWith(api, "profile API", L"kdx_store_bench_api.ini");
    PortableProfileFile portable;
    StoreBenchWith(portable, "portable", L"kdx_store_bench_portable.ini");
}

const bench::Registrar kRegistrar("store", StoreBench);

}  // namespace
}  // namespace kdx
