// The store's everyday work through the Windows profile API on a real
// config.ini: loading all five profiles and saving one, and the same through
// the portable layer for comparison.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/program.h"
#include "bench_registry.h"
#include "config/config_store.h"
#include "config/profile_file.h"
#include "config/win32/file_store_win32.h"
#include "config/win32/profile_file_win32.h"
#include "device/push.h"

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

// Before and after saves became transactions, in one run: the profile API key
// by key (what the program did) against one durable replacement of the file
// per operation (what it does now), for a profile save and a push's writes.
void BeforeAfter() {
    win::Win32ProfileFile api;
    win::Win32FileStore store;
    PortableProfileFile transactions(store);
    struct Side {
        ProfileFilePort* files;
        std::unique_ptr<Program> program;
        std::wstring path;
    } sides[2] = {{&api, std::make_unique<Program>(), BenchFile(L"kdx_store_before.ini")},
                  {&transactions, std::make_unique<Program>(), BenchFile(L"kdx_store_after.ini")}};
    for (Side& side : sides) {
        DeleteFileW(side.path.c_str());
        side.program->ports.files = side.files;
        side.program->paths.configPath = side.path;
        side.program->config.settings = FactoryProfile1();
        side.program->config.currentProfile = 1;
        for (int n = 1; n <= 6; ++n) SaveProfile(*side.program, side.path, n);
    }
    const struct {
        const char* name;
        int iterations;
        void (*run)(Program&, int);
    } ops[] = {
        {"save one profile", 60,
         [](Program& p, int round) {
             p.config.settings.keyFunction[0] = 1 + round % 2;
             p.config.settings.dpiLevel = round % 4;
             SaveProfile(p, p.paths.configPath, 3);
         }},
        {"push (its writes)", 60,
         [](Program& p, int round) {
             p.config.currentProfile = 2 + round % 2;
             p.config.settings.dpiLevel = round % 4;
             ApplyConfiguration(p);
         }},
        {"load one profile", 200, [](Program& p, int round) { LoadProfile(p, p.paths.configPath, 1 + round % 5, false); }},
    };
    for (const auto& op : ops) {
        int round = 0;
        const std::string before = std::string("store before (profile API, per key): ") + op.name;
        const std::string after = std::string("store after (one transaction): ") + op.name;
        const double b = bench::TimePerOp(before.c_str(), op.iterations, [&] { op.run(*sides[0].program, ++round); });
        const double a = bench::TimePerOp(after.c_str(), op.iterations, [&] { op.run(*sides[1].program, ++round); });
        std::printf("store %-42s before/after %10.2f\n", op.name, a > 0 ? b / a : 0.0);
        std::fflush(stdout);
    }
    for (Side& side : sides) DeleteFileW(side.path.c_str());
}

void StoreBench() {
    win::Win32ProfileFile api;
    StoreBenchWith(api, "profile API", L"kdx_store_bench_api.ini");
    win::Win32FileStore store;
    PortableProfileFile portable(store);
    StoreBenchWith(portable, "portable", L"kdx_store_bench_portable.ini");
    BeforeAfter();
}

const bench::Registrar kRegistrar("store", StoreBench);

}  // namespace
}  // namespace kdx
