// One replacement primitive for every writer: a busy file is tried again for
// a bounded time; kdxctl's saves leave config.ini old or new, whole, whatever
// step fails or is cut short; the leftovers of interrupted saves go at the
// next save, and an original an earlier kdxctl moved aside comes back.
#include <gtest/gtest.h>

#include "disk_files.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/file_replace.h"
#include "config/profile_file.h"
#include "fakes/faulty_store.h"
#include "kdxctl.h"

namespace kdx {
namespace {

namespace fs = std::filesystem;
using fakes::Crash;
using fakes::FaultyStore;

fs::path FreshFolder(const std::string& name) {
    const char* base = std::getenv("KDX_TEST_TMP");
    fs::path folder = fs::path(base ? base : fs::temp_directory_path().string()) /
                      ("replace_" + std::to_string(getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

using testing::ReadFile;
using testing::WriteFile;

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// No process has this id (above any pid_max), and process 1 always runs.
constexpr uint32_t GONE_PROCESS = 2147483000u;
constexpr uint32_t RUNNING_PROCESS = 1;

const std::string CONFIG =
    "[Init]\r\nCurConfig=1\r\n[Config1]\r\nK1=1\r\nK2=2\r\nDPI_LEVEL=1\r\n[Config2]\r\nK1=5\r\nDPI_LEVEL=3\r\n";

TEST(BusyFileTest, EachStepIsTriedAgainWithinTheBudget) {
    const fs::path folder = FreshFolder("busy");
    const fs::path file = folder / "config.ini";
    const std::vector<ProfileWrite> writes = {{L"Config1", L"DPI_LEVEL", L"2"}};
    const char* const steps[] = {"", "read", "may write", "temporary file", "replace"};
    for (int step = 1; step <= 4; ++step) {
        for (const int answers : {3, 60}) {
            SCOPED_TRACE(std::string(steps[step]) + " busy " + std::to_string(answers) + " times");
            WriteFile(file, CONFIG);
            FaultyStore store(FaultyStore::Fault::Busy, step, answers);
            const SaveOutcome outcome = PortableProfileFile(store).WriteMany(file.wstring(), writes);
            if (answers == 3) {
                EXPECT_EQ(outcome, SaveOutcome::Written);
                EXPECT_EQ(store.PausedMs(), 3 * BUSY_RETRY_PAUSE_MS);
                EXPECT_NE(ReadFile(file)->find("DPI_LEVEL=2"), std::string::npos);
            } else {
                EXPECT_EQ(outcome, SaveOutcome::Refused);
                EXPECT_EQ(store.PausedMs(), BUSY_RETRY_BUDGET_MS) << "bounded, and all of it spent";
                EXPECT_EQ(ReadFile(file), CONFIG);
            }
            EXPECT_EQ(Names(folder), std::vector<std::string>{"config.ini"});
        }
    }
    // The budget is one for the whole save, not one per step.
    WriteFile(file, CONFIG);
    FaultyStore store(FaultyStore::Fault::Busy, 1, 15);
    PortableProfileFile files(store);
    EXPECT_EQ(files.WriteMany(file.wstring(), writes), SaveOutcome::Written);
    EXPECT_LE(store.PausedMs(), BUSY_RETRY_BUDGET_MS);
}

TEST(BusyFileTest, AReadThatStaysBusyIsAFailureNotEmptyValues) {
    const fs::path folder = FreshFolder("busy_read");
    const fs::path file = folder / "config.ini";
    WriteFile(file, CONFIG);
    const std::vector<ProfileRead> reads = {{L"Config2", L"K1", 5}};
    FaultyStore briefly(FaultyStore::Fault::Busy, 1, 5);
    EXPECT_EQ(PortableProfileFile(briefly).TryReadMany(file.wstring(), reads), std::vector<std::wstring>{L"5"});
    FaultyStore held(FaultyStore::Fault::Busy, 1, 100);
    EXPECT_EQ(PortableProfileFile(held).TryReadMany(file.wstring(), reads), std::nullopt);
    FaultyStore broken(FaultyStore::Fault::Fail, 1);
    EXPECT_EQ(PortableProfileFile(broken).TryReadMany(file.wstring(), reads), std::nullopt);
    NativeFileStore real;
    EXPECT_EQ(PortableProfileFile(real).TryReadMany((folder / "none.ini").wstring(), reads),
              std::vector<std::wstring>{L""})
        << "a missing file is not a failure";
}

// kdxctl's verbs that save, each with a fault at every step of its run.
TEST(KdxctlSaveTest, AFaultAtAnyStepLeavesConfigOldOrNewAndWhole) {
    const struct {
        const char* name;
        std::vector<std::string> args;  // --config is added
    } verbs[] = {
        {"profile copy", {"profile", "copy", "2", "1"}},
        {"app add", {"app", "add", "game.exe", "3"}},
        {"app default", {"app", "default", "4"}},
    };
    const FaultyStore::Fault faults[] = {FaultyStore::Fault::Fail, FaultyStore::Fault::CrashBefore,
                                         FaultyStore::Fault::CrashHalfway, FaultyStore::Fault::CrashAfter};
    for (const auto& verb : verbs) {
        const fs::path folder = FreshFolder("ctl");
        const fs::path file = folder / "config.ini";
        std::vector<std::string> args = verb.args;
        args.insert(args.begin() + 2, {"--config", file.string()});
        const auto run = [&](FileStorePort& store) {
            PortableProfileFile files(store);
            FILE* out = std::tmpfile();
            FILE* err = std::tmpfile();
            const int code = ctl::Run(args, ctl::Io{out, err, &files});
            std::fclose(out);
            std::fclose(err);
            return code;
        };
        WriteFile(file, CONFIG);
        FaultyStore clean(FaultyStore::Fault::None, 0);
        ASSERT_EQ(run(clean), ctl::EXIT_OK) << verb.name;
        const std::optional<std::string> expected = ReadFile(file);
        ASSERT_NE(expected, CONFIG) << verb.name;

        for (FaultyStore::Fault fault : faults) {
            for (int k = 1; k <= clean.Steps(); ++k) {
                SCOPED_TRACE(std::string(verb.name) + " fault " + std::to_string(int(fault)) + " at step " +
                             std::to_string(k));
                fs::remove_all(folder);
                fs::create_directories(folder);
                WriteFile(file, CONFIG);
                FaultyStore store(fault, k);
                int code = -1;
                try {
                    code = run(store);
                } catch (const Crash&) {
                }
                const std::optional<std::string> now = ReadFile(file);
                EXPECT_TRUE(now == CONFIG || now == expected);
                if (code != -1) {
                    EXPECT_EQ(now, code == ctl::EXIT_OK ? expected : CONFIG);
                }
                if (fault == FaultyStore::Fault::Fail) {
                    EXPECT_EQ(code, ctl::EXIT_FAILURE_);
                }
            }
        }
    }
}

TEST(LeftoversTest, TheNextSaveRemovesWhatNobodyIsWorkingOn) {
    const fs::path folder = FreshFolder("leftovers");
    const fs::path file = folder / "config.ini";
    const std::string own = std::to_string(getpid());
    const std::string gone = std::to_string(GONE_PROCESS);
    const std::string running = std::to_string(RUNNING_PROCESS);
    const struct {
        std::string name;
        bool old;  // written long ago
        bool stays;
    } cases[] = {
        {"config.ini.kdx" + own + ".tmp", false, false},      // this process's own, cut short
        {"config.ini.kdx" + gone + ".tmp", false, false},     // its process has died
        {"config.ini.kdx" + gone + ".old", false, false},     // an earlier kdxctl's, file back in place
        {"config.ini.kdx" + running + ".tmp", false, true},   // another program's save in progress
        {"config.ini.kdx" + running + ".tmp.x", false, true}, // not a leftover's name
        {"config.ini.kdx" + running + ".old", true, false},   // too old to be anyone's work
        {"config.ini.kdx.tmp", false, true},
        {"config.ini.kdxabc.tmp", false, true},
        {"Macro.dat.kdx" + gone + ".tmp", false, true},      // another file's
    };
    WriteFile(file, CONFIG);
    for (const auto& c : cases) {
        WriteFile(folder / c.name, "partial");
        if (c.old) fs::last_write_time(folder / c.name, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    PortableProfileFile files;
    // A save that changes nothing replaces nothing and so cleans nothing.
    ASSERT_EQ(files.WriteMany(file.wstring(), {{L"Config1", L"K1", L"1"}}), SaveOutcome::Unchanged);
    ASSERT_EQ(Names(folder).size(), std::size(cases) + 1);
    ASSERT_EQ(files.WriteMany(file.wstring(), {{L"Config1", L"K1", L"7"}}), SaveOutcome::Written);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(folder / c.name), c.stays) << c.name;
    EXPECT_EQ(files.Read(file.wstring(), L"Config1", L"K1", 5), L"7");
}

TEST(LeftoversTest, AnOriginalMovedAsideByAnEarlierKdxctlComesBack) {
    const fs::path folder = FreshFolder("recover");
    const fs::path file = folder / "config.ini";
    const std::string gone = std::to_string(GONE_PROCESS);
    // Cut short between its two renames: no config.ini, the original aside
    // (and the new content, which the earlier kdxctl never moved in).
    WriteFile(folder / ("config.ini.kdx" + gone + ".old"), CONFIG);
    WriteFile(folder / ("config.ini.kdx" + gone + ".tmp"), "[Config1]\r\nK1=9\r\n");
    WriteFile(folder / "config.ini.kdx12.old", "[Config1]\r\nK1=4\r\n");  // an older crash's
    fs::last_write_time(folder / "config.ini.kdx12.old", fs::file_time_type::clock::now() - std::chrono::hours(1));

    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const std::vector<std::string> show = {"profile", "show", "--config", file.string(), "2"};
    EXPECT_EQ(ctl::Run(show, ctl::Io{out, err}), ctl::EXIT_OK);
    std::rewind(out);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    EXPECT_STREQ(line, "K1=5\n") << "the newest original's profile 2";
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(ReadFile(file), CONFIG);
    EXPECT_FALSE(fs::exists(folder / ("config.ini.kdx" + gone + ".old")));

    // The next save keeps it, with its change, and clears the rest away.
    PortableProfileFile files;
    ASSERT_EQ(files.WriteMany(file.wstring(), {{L"Config2", L"K1", L"6"}}), SaveOutcome::Written);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"config.ini"});
    EXPECT_EQ(files.Read(file.wstring(), L"Config1", L"DPI_LEVEL", 5), L"1");
}

TEST(LeftoversTest, AnOriginalWhoseWriterStillRunsIsWaitedForNotTaken) {
    const fs::path folder = FreshFolder("recover_running");
    const fs::path file = folder / "config.ini";
    const fs::path aside = folder / ("config.ini.kdx" + std::to_string(RUNNING_PROCESS) + ".old");
    WriteFile(aside, CONFIG);
    // Its writer puts a file in place in a moment: never a save over nothing.
    FaultyStore store(FaultyStore::Fault::None, 0);
    PortableProfileFile files(store);
    EXPECT_EQ(files.TryReadMany(file.wstring(), {{L"Config1", L"K1", 5}}), std::nullopt);
    EXPECT_EQ(store.PausedMs(), BUSY_RETRY_BUDGET_MS);
    EXPECT_EQ(files.WriteMany(file.wstring(), {{L"Config1", L"K1", L"7"}}), SaveOutcome::Refused);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadFile(aside), CONFIG);
}

}  // namespace
}  // namespace kdx
