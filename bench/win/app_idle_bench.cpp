// Idle cost of profiles that follow the application in front: the window
// thread's CPU time while nothing happens, with the rules enabled (the
// foreground hook installed) against the same window without them. Both are
// measured in one run; the hook must add no ticks. KDX_IDLE_SECONDS sets the
// length of each half (30 s by default, a minute in all).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/win32/app_profiles_win32.h"
#include "base/program.h"
#include "bench_registry.h"
#include "config/app_rules.h"
#include "config/win32/profile_file_win32.h"

namespace kdx {
namespace {

uint64_t ThreadCpu100ns() {
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto join = [](const FILETIME& f) { return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return join(kernel) + join(user);
}

// Pumps the thread's messages for `ms`, as the hidden program does.
uint64_t IdleCpu(DWORD ms) {
    const uint64_t before = ThreadCpu100ns();
    const ULONGLONG end = ::GetTickCount64() + ms;
    for (;;) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end) break;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }
    return ThreadCpu100ns() - before;
}

void AppProfilesIdle() {
    const char* env = std::getenv("KDX_IDLE_SECONDS");
    const DWORD seconds = env ? static_cast<DWORD>(std::atoi(env)) : 30;
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);

    win::Win32ProfileFile files;
    auto program = std::make_unique<Program>();
    program->ports.files = &files;
    program->paths.configPath = std::wstring(folder) + L"kdx_idle_bench.ini";
    AppProfileSettings rules;
    rules.enabled = true;
    rules.rules = {{2, L"game.exe"}, {4, L"C:\\Tools\\edit.exe"}};
    SaveAppProfiles(files, program->paths.configPath, rules);
    WriteOsdEnabled(files, program->paths.configPath, false);

    HWND window = ::CreateWindowExW(0, L"STATIC", L"idle", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const uint64_t without = IdleCpu(seconds * 1000);
    {
        win::AppProfilesWin32 profiles(*program);
        profiles.Attach(window);
        profiles.Start();
        const uint64_t with = IdleCpu(seconds * 1000);
        std::printf("%-48s %12.1f ms  (%u s)\n", "idle window thread, no rules", without / 1e4, static_cast<unsigned>(seconds));
        std::printf("%-48s %12.1f ms  (%u s)\n", "idle window thread, rules enabled", with / 1e4, static_cast<unsigned>(seconds));
        std::printf("%-48s %12.2f\n", "rules enabled / no rules (CPU time)",
                    without > 0 ? static_cast<double>(with) / static_cast<double>(without) : (with == 0 ? 1.0 : 0.0));
        std::fflush(stdout);
    }
    ::DestroyWindow(window);
    ::DeleteFileW(program->paths.configPath.c_str());
}

const bench::Registrar kRegistrar("app profiles idle", AppProfilesIdle);

}  // namespace
}  // namespace kdx
