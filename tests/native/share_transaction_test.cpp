// An import or a restore changes Macro.dat and config.ini as one: a refusal
// or a crash at any step of it, followed by the next start, leaves every
// setting as it was or as the change makes it, never a mix; and a backup of
// random settings restored elsewhere backs up again byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "app/share/commit_together.h"
#include "app/share/settings_transfer.h"
#include "app/share/share_commands.h"
#include "base/program.h"
#include "base/utf8.h"
#include "config/config_store.h"
#include "config/profile_file.h"
#include "disk_files.h"
#include "fakes/faulty_store.h"
#include "kdxctl_runner.h"
#include "share_world.h"
#include "macro/macro_store.h"
#include "macro/recording_delays.h"

namespace kdx {
namespace {

namespace fs = std::filesystem;
using fakes::Crash;
using fakes::FaultyStore;
using testing::ReadFile;
using testing::WriteFile;

using testing::ConfigOf;
using testing::MacrosOf;
using testing::SettingsOf;
using testing::ShareTestFolder;
using testing::ShareWindow;

// A whole journal is there (an emptied one is none).
bool IsJournal(const fs::path& path) {
    const std::optional<std::string> text = ReadFile(path);
    return text && ParseJournal(path.wstring(), *text).has_value();
}

// ------------------------------------------------------- random settings

class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    int Between(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(engine_); }

    ProfileSettings Profile() {
        ProfileSettings p;
        for (int32_t& k : p.keyFunction) k = Between(0, 3) == 0 ? Between(-999, 9999) : Between(0, 52);
        p.dpiLevel = Between(-999, 9999);
        p.wheelStatus = Between(0, 1);
        for (int l = 0; l < DPI_LEVEL_COUNT; ++l) {
            p.dpiSet[l] = static_cast<uint8_t>(Between(0, 255));
            p.dpiSetEnabled[l] = static_cast<uint8_t>(Between(0, 1));
        }
        p.ledStatus = static_cast<uint8_t>(Between(0, 255));
        return p;
    }

    MacroRecord Record() {
        MacroBytes bytes;
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(Between(0, 255));
        MacroRecord r = DecodeMacroBytes(bytes);
        r.variationMs = static_cast<uint16_t>(Between(0, 65535));
        return r;
    }

    std::wstring Program() {
        const wchar_t* parts[] = {L"game", L"\u30b2\u30fc\u30e0", L"a,b", L"C:\\Tools", L"\u00c4rger", L"x y"};
        std::wstring name;
        for (int i = Between(1, 3); i > 0; --i) name += std::wstring(parts[Between(0, 5)]) + L"\\";
        return name + L"p" + std::to_wstring(Between(0, 99)) + L".exe";
    }

    // A folder with every setting made up: profiles, factory sections,
    // rules, recording choices and a macro table of random records.
    void Fill(const fs::path& folder) {
        PortableProfileFile files;
        std::vector<ProfileWrite> writes{{L"Init", L"CurConfig", std::to_wstring(Between(1, 5))}};
        const auto add = [&](const std::wstring& section, const ProfileSettings& p) {
            for (const ProfileEntry& e : ProfileEntries(p)) writes.push_back({section, e.key, std::to_wstring(e.value)});
        };
        for (int n = 1; n <= PROFILE_COUNT; ++n) add(L"Config" + std::to_wstring(n), Profile());
        for (int n = 2; n <= PROFILE_COUNT; ++n) add(L"CfgReset" + std::to_wstring(n), Profile());
        writes.push_back({L"MacroRecording", L"Delays", std::to_wstring(Between(0, 2))});
        writes.push_back({L"MacroRecording", L"FixedDelayMs", std::to_wstring(Between(0, 65535))});
        writes.push_back({L"MacroRecording", L"IncludeInjected", std::to_wstring(Between(0, 1))});
        ASSERT_NE(files.WriteMany(ConfigOf(folder), writes), SaveOutcome::Refused);
        AppProfileSettings rules{Between(0, 1) == 1, Between(0, 5), {}};
        for (int i = Between(0, 6); i > 0; --i) rules.rules.push_back({Between(1, 5), Program()});
        ASSERT_TRUE(SaveAppProfiles(files, ConfigOf(folder), rules));
        MacroTable table;
        for (int i = Between(0, MAX_MACROS); i > 0; --i) table.macros[table.macroCount++] = Record();
        std::vector<ProfileWrite> macros;
        for (const MacroFileEntry& e : MacroFileEntries(table)) macros.push_back({MACRO_SECTION, e.key, e.value});
        ASSERT_NE(files.WriteMany(MacrosOf(folder), macros), SaveOutcome::Refused);
    }

private:
    std::mt19937 engine_;
};

// The backup's text without its date.
std::string Undated(const std::string& backup) {
    const size_t at = backup.find("\r\nDate=");
    if (at == std::string::npos) return backup;
    return backup.substr(0, at) + backup.substr(backup.find("\r\n", at + 2));
}

TEST(BackupRoundTripTest, RandomSettingsComeBackByteForByte) {
    using testing_ctl::RunCtl;
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random random(seed);
        const fs::path a = ShareTestFolder("round_a"), b = ShareTestFolder("round_b");
        random.Fill(a);
        random.Fill(b);  // other settings, which the restore replaces whole
        const std::string first = (a / "first.kdxbackup").string(), again = (a / "again.kdxbackup").string();
        ASSERT_EQ(RunCtl({"backup", "--config", (a / "config.ini").string(), first}).code, 0);
        const ::kdx::testing_ctl::CtlResult restored =
            RunCtl({"restore", "--yes", "--config", (b / "config.ini").string(), first});
        ASSERT_EQ(restored.code, 0) << restored.err;
        ASSERT_EQ(RunCtl({"backup", "--config", (b / "config.ini").string(), again}).code, 0);
        const std::optional<std::string> one = ReadFile(first), two = ReadFile(again);
        ASSERT_TRUE(one && two);
        EXPECT_EQ(Undated(*two), Undated(*one));
        EXPECT_EQ(SettingsOf(b), SettingsOf(a));
        // Read as the recorder reads them, not through the backup's own
        // format: a choice the backup left out would compare equal above.
        PortableProfileFile files;
        EXPECT_EQ(TryReadRecordingDelays(files, ConfigOf(b)), TryReadRecordingDelays(files, ConfigOf(a)));
    }
}

// --------------------------------------------------- a fault at any step

struct Scenario {
    const char* name;
    std::function<void(const fs::path&)> setUp;  // the folder before
    std::string file;                            // opened by the user
};

void RunWithEveryFault(const Scenario& s) {
    const fs::path folder = ShareTestFolder(std::string("faults_") + s.name);
    const auto prepare = [&] {
        fs::remove_all(folder);
        fs::create_directories(folder);
        s.setUp(folder);
    };
    // The operation as the user runs it: the window started (profile and
    // macros loaded), the file opened from outside, the question answered
    // Yes, and the saver thread's turn.
    const auto run = [&](FileStorePort& store) -> std::vector<std::wstring> {
        ShareWindow w(folder, &store);
        w.program->saves.StartSaver(w.threads);
        w.ui.QueueYesNo(true);
        if (!w.Load()) return {L"not loaded"};
        OpenSettingsFile(*w.program, (folder / s.file).wstring(), false);
        w.program->saves.RunQueued();
        return w.ui.Messages();
    };

    prepare();
    const std::string before = SettingsOf(folder);
    FaultyStore clean(FaultyStore::Fault::None, 0);
    ASSERT_TRUE(run(clean).empty()) << s.name;
    const std::string after = SettingsOf(folder);
    ASSERT_NE(after, before) << s.name;
    const fs::path journal = JournalPathOf(ConfigOf(folder));

    const FaultyStore::Fault faults[] = {FaultyStore::Fault::Fail, FaultyStore::Fault::CrashBefore,
                                         FaultyStore::Fault::CrashHalfway, FaultyStore::Fault::CrashAfter};
    for (FaultyStore::Fault fault : faults) {
        for (int k = 1; k <= clean.Steps(); ++k) {
            const std::string at = std::string(s.name) + ", fault " + std::to_string(int(fault)) + " at step " +
                                   std::to_string(k) + " of " + std::to_string(clean.Steps());
            prepare();
            FaultyStore store(fault, k);
            std::vector<std::wstring> told;
            try {
                told = run(store);
            } catch (const Crash&) {
            }
            if (!store.Dead()) {
                // Refused, not crashed: the change is undone or complete, and
                // a change that did not happen was told.
                const std::string now = SettingsOf(folder);
                EXPECT_TRUE(now == before || now == after) << at;
                if (told.empty()) {
                    EXPECT_EQ(now, after) << at;
                }
                EXPECT_FALSE(IsJournal(journal)) << at;
            }
            // The next start completes what a crash cut short.
            NativeFileStore disk;
            PortableProfileFile files(disk);
            EXPECT_NE(FinishPendingChange(files, disk, ConfigOf(folder)), PendingChange::Failed) << at;
            const std::string now = SettingsOf(folder);
            EXPECT_TRUE(now == before || now == after) << at << (now == before ? "" : "\n" + now);
            EXPECT_FALSE(fs::exists(journal)) << at;
        }
    }
}

TEST(JointChangeTest, AFaultAtAnyStepOfAnImportLeavesTheOldSettingsOrTheNew) {
    Random random(7);
    MacroTable table;
    for (int i = 0; i < 4; ++i) table.macros[table.macroCount++] = random.Record();
    ShareFile share;
    share.profile = FactoryProfile1();
    share.profile.keyFunction[2] = 41;
    share.profile.keyFunction[5] = 42;
    share.macros = {random.Record(), table.macros[2]};
    const std::string shareText = FormatShareFile(share);
    RunWithEveryFault({"import",
                       [&](const fs::path& folder) {
                           testing::WriteSettings(folder, table, FactoryProfile1());
                           WriteFile(folder / "friend.kdxprofile", shareText);
                       },
                       "friend.kdxprofile"});
}

TEST(JointChangeTest, AFaultAtAnyStepOfARestoreLeavesTheOldSettingsOrTheNew) {
    Random random(11);
    const fs::path source = ShareTestFolder("restore_source");
    random.Fill(source);
    PortableProfileFile files;
    const std::optional<BackupFile> backup = BackupFromFiles(files, ConfigOf(source), MacrosOf(source), L"then");
    ASSERT_TRUE(backup);
    const std::string backupText = FormatBackupFile(*backup);
    RunWithEveryFault({"restore",
                       [&](const fs::path& folder) {
                           Random(13).Fill(folder);  // the same settings before every run
                           WriteFile(folder / "all.kdxbackup", backupText);
                       },
                       "all.kdxbackup"});
}

TEST(JointChangeTest, TheJournalIsFinishedOnlyWhereAFileLacksItsWrites) {
    const fs::path folder = ShareTestFolder("journal");
    const std::wstring config = ConfigOf(folder), macros = MacrosOf(folder);
    const std::wstring journal = JournalPathOf(config);
    const std::vector<FileWrites> change = {{macros, {{L"Macros", L"macroNum", L"1"}, {L"Macros", L"0", L"x\ty"}}},
                                            {config, {{L"Config2", L"K1", L"41"}, {L"AppProfiles", L"Rule3", L""}}}};
    // Named without the folder, so that a moved folder still finds them.
    const std::string text = FormatJournal(journal, change);
    EXPECT_EQ(text,
              "KDX_Lumo journal\nfile=Macro.dat\nMacros\tmacroNum\t1\nMacros\t0\tx\ty\nfile=config.ini\n"
              "Config2\tK1\t41\nAppProfiles\tRule3\t\nend\n");
    const std::optional<std::vector<FileWrites>> parsed = ParseJournal(journal, text);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[0].file, macros);
    EXPECT_EQ((*parsed)[0].writes[1].value, L"x\ty");
    EXPECT_EQ((*parsed)[1].writes[1].value, L"");
    EXPECT_FALSE(ParseJournal(journal, text.substr(0, text.size() - 4))) << "cut short";
    EXPECT_FALSE(ParseJournal(journal, "KDX_Lumo journal\nConfig2\tK1\t41\nend\n")) << "a write before its file";

    NativeFileStore disk;
    PortableProfileFile files(disk);
    EXPECT_EQ(FinishPendingChange(files, disk, config), PendingChange::None);

    // Macro.dat holds its writes already; config.ini does not: only
    // config.ini is written, and a later change of Macro.dat stays.
    WriteFile(folder / "Macro.dat", "[Macros]\r\nmacroNum=1\r\n0=x\ty\r\nvariation0=5\r\n");
    WriteFile(folder / "config.ini", "[Config2]\r\nK1=1\r\n[AppProfiles]\r\nRule3=2,a.exe\r\n");
    WriteFile(journal, text);
    const std::optional<std::string> macroBytes = ReadFile(folder / "Macro.dat");
    EXPECT_EQ(FinishPendingChange(files, disk, config), PendingChange::Finished);
    EXPECT_EQ(ReadFile(folder / "Macro.dat"), macroBytes);
    EXPECT_EQ(ReadFile(folder / "config.ini"), std::string("[Config2]\r\nK1=41\r\n[AppProfiles]\r\nRule3=\r\n"));
    EXPECT_FALSE(fs::exists(journal));

    // A journal that is not whole is nobody's change: it goes, nothing else.
    WriteFile(journal, text.substr(0, 30));
    EXPECT_EQ(FinishPendingChange(files, disk, config), PendingChange::None);
    EXPECT_FALSE(fs::exists(journal));
}

}  // namespace
}  // namespace kdx
