// Program folders on the disk for the tests of shared profiles and backups:
// the program of a folder as the window runs it (the simulated mouse, a UI
// that records and answers), on the real store or a faulty one.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/share/settings_transfer.h"
#include "base/program.h"
#include "config/config_store.h"
#include "config/profile_file.h"
#include "device/discovery.h"
#include "device/simulated_mouse.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input.h"
#include "fakes/fake_threads.h"
#include "fakes/fake_ui.h"
#include "macro/macro_store.h"

namespace kdx::testing {

// An empty folder of this name for this process.
inline std::filesystem::path ShareTestFolder(const std::string& name) {
    const char* base = std::getenv("KDX_TEST_TMP");
    const std::filesystem::path folder =
        std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
        ("share_" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::wstring ConfigOf(const std::filesystem::path& folder) { return (folder / "config.ini").wstring(); }
inline std::wstring MacrosOf(const std::filesystem::path& folder) { return (folder / "Macro.dat").wstring(); }

// Every setting of a folder, as a backup says it (read on the real disk).
inline std::string SettingsOf(const std::filesystem::path& folder) {
    PortableProfileFile files;
    const std::optional<BackupFile> b = BackupFromFiles(files, ConfigOf(folder), MacrosOf(folder), L"-");
    return b ? FormatBackupFile(*b) : "unreadable";
}

// config.ini with CurConfig 1 and five profiles (profile 1 as given, the
// others the factory's), Macro.dat with the table.
inline void WriteSettings(const std::filesystem::path& folder, const MacroTable& table,
                          const ProfileSettings& profile1) {
    PortableProfileFile files;
    std::vector<ProfileWrite> writes{{L"Init", L"CurConfig", L"1"}};
    for (int n = 1; n <= PROFILE_COUNT; ++n)
        for (const ProfileEntry& e : ProfileEntries(n == 1 ? profile1 : FactoryProfile1()))
            writes.push_back({L"Config" + std::to_wstring(n), e.key, std::to_wstring(e.value)});
    ASSERT_NE(files.WriteMany(ConfigOf(folder), writes), SaveOutcome::Refused);
    std::vector<ProfileWrite> macros;
    for (const MacroFileEntry& e : MacroFileEntries(table)) macros.push_back({MACRO_SECTION, e.key, e.value});
    ASSERT_NE(files.WriteMany(MacrosOf(folder), macros), SaveOutcome::Refused);
}

// The program of a folder, on `store` (none: the real disk).
struct ShareWindow {
    explicit ShareWindow(const std::filesystem::path& at, FileStorePort* store = nullptr)
        : folder(at), files(store != nullptr ? *store : disk) {
        program->ports = {&files, &mouse, &input, nullptr, &clock, &threads, &ui};
        program->ports.store = store != nullptr ? store : &disk;
        program->paths = BuildPaths(folder.wstring());
        DiscoverDevice(*program);
    }
    // As start-up loads them; false when a file could not be read.
    bool Load() { return LoadStartupProfile(*program) && LoadMacros(*program, program->paths.macroPath); }
    // A file of the folder, as the program names it.
    std::wstring PathOf(const std::string& name) const { return program->paths.appDir + L"\\" + std::wstring(name.begin(), name.end()); }

    std::filesystem::path folder;
    NativeFileStore disk;
    PortableProfileFile files;
    SimulatedMouse mouse;
    fakes::FakeInput input;
    fakes::FakeClock clock;
    fakes::FakeThreads threads;
    fakes::FakeUi ui;
    std::unique_ptr<Program> program = std::make_unique<Program>();
};

}  // namespace kdx::testing
