// Saves as transactions: whatever step of a replacement fails or is cut short
// by a crash, the file is the old one or the new one, byte for byte; commits
// of one file land in the order their data was taken; each store operation is
// one reading or one replacement of its file.
#include <gtest/gtest.h>

#include "disk_files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "app/factory_reset.h"
#include "base/program.h"
#include "config/config_store.h"
#include "config/profile_file.h"
#include "config/profile_transaction.h"
#include "device/push.h"
#include "fakes/fake_ui.h"
#include "fakes/faulty_store.h"
#include "macro/macro_store.h"

namespace kdx {
namespace {

namespace fs = std::filesystem;

// Builds an empty folder for one test. KDX_TEST_TMP names the base if it is set, otherwise the
// system's temporary folder does, and the process ID in the path keeps runs in parallel from
// deleting each other's files. Whatever an earlier test left under the same name is removed first,
// so names must differ between tests that run in one process.
fs::path FreshFolder(const std::string& name) {
    const char* base = std::getenv("KDX_TEST_TMP");
    fs::path folder = fs::path(base ? base : fs::temp_directory_path().string()) /
                      ("transaction_" + std::to_string(getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "skins");
    return folder;
}

using testing::ReadFile;
using testing::WriteFile;

using fakes::Crash;
using fakes::FaultyStore;

// Encodes as UTF-16 little endian with a byte order mark: "A" becomes FF FE 41 00. Putting a zero
// after each byte is right for ASCII only; other text would come out wrong.
std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// A run without a fault first supplies two things: the expected new bytes and the number of store
// steps. Each kind of fault is then set at each of those steps in turn, on a folder put back to
// its old state, so a step added to the save later is covered without a change here.
TEST(ProfileTransactionTest, FailureOrCrashAtAnyStepLeavesTheOldFileOrTheNewOne) {
    const std::vector<ProfileWrite> writes = {
        {L"Init", L"CurConfig", L"2"}, {L"Config2", L"K1", L"12"}, {L"Config2", L"DPI_LEVEL", L"3"},
        {L"Config6", L"K1", L"12"},    {L"Config6", L"LED_STATUS", L"1"}};
    const std::string profiles = "[Init]\r\nCurConfig=1\r\n[Config2]\r\nK1=1\r\nDPI_LEVEL=0\r\n";
    const struct {
        const char* name;
        // An empty optional stands for no file at all, which is a different old state from the
        // "empty" case, a file of zero bytes.
        std::optional<std::string> old;
    } cases[] = {{"existing", profiles}, {"missing", std::nullopt}, {"utf16", Utf16(profiles)}, {"empty", ""}};
    const FaultyStore::Fault faults[] = {FaultyStore::Fault::Fail, FaultyStore::Fault::CrashBefore,
                                         FaultyStore::Fault::CrashHalfway, FaultyStore::Fault::CrashAfter};

    for (const auto& c : cases) {
        const fs::path folder = FreshFolder(std::string("steps_") + c.name);
        const fs::path file = folder / "config.ini";
        // The new bytes: the same transaction without a fault.
        if (c.old) WriteFile(file, *c.old);
        // With Fault::None the store only goes through its steps; its count bounds the loop over k
        // below.
        FaultyStore clean(FaultyStore::Fault::None, 0);
        ASSERT_EQ(PortableProfileFile(clean).WriteMany(file.wstring(), writes), SaveOutcome::Written);
        const std::optional<std::string> expected = ReadFile(file);
        // If the new bytes equalled the old ones, the checks below could not tell a finished save
        // from one that never happened.
        ASSERT_TRUE(expected && *expected != c.old) << c.name;

        for (FaultyStore::Fault fault : faults) {
            for (int k = 1; k <= clean.Steps(); ++k) {
                const std::string at = std::string(c.name) + " fault " + std::to_string(int(fault)) + " step " +
                                       std::to_string(k);
                // The folder is made anew without the skins subfolder that FreshFolder adds,
                // because the entry counts below expect the ini file to be the only thing in it.
                fs::remove_all(folder);
                fs::create_directories(folder);
                if (c.old) WriteFile(file, *c.old);
                FaultyStore store(fault, k);
                // When Crash is thrown the assignment to written is never reached, so written
                // stays false and crashed alone tells what happened.
                bool written = false, crashed = false;
                try {
                    written = PortableProfileFile(store).WriteMany(file.wstring(), writes) == SaveOutcome::Written;
                } catch (const Crash&) {
                    crashed = true;
                }
                const std::optional<std::string> now = ReadFile(file);
                // In the "missing" case c.old is empty, so a file that still does not exist counts
                // as the old state.
                EXPECT_TRUE(now == c.old || now == expected) << at;
                // A save that returned must also have told the truth: Written goes with the new
                // bytes, any other outcome with the old ones. After a crash there is no outcome to
                // hold it to.
                if (!crashed) {
                    EXPECT_EQ(now, written ? expected : c.old) << at;
                }
                if (fault == FaultyStore::Fault::Fail) {
                    EXPECT_FALSE(written) << at;
                }

                size_t entries = 0;
                for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
                if (!crashed) {
                    // At most one, not exactly one: in the "missing" case a failed save leaves the
                    // folder empty.
                    EXPECT_LE(entries, 1u) << at << ": a failed step leaves no temporary file";
                }
                // After a restart the next save works over whatever a crash
                // left, and takes the crash's leftovers away.
                ASSERT_NE(PortableProfileFile().WriteMany(file.wstring(), writes), SaveOutcome::Refused) << at;
                // The save above may return any outcome but Refused; whichever it is, the file
                // must end with the bytes of the run without a fault.
                EXPECT_EQ(ReadFile(file), expected) << at;
                entries = 0;
                for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
                EXPECT_EQ(entries, 1u) << at << ": leftovers of the interrupted save are gone";
            }
        }
    }
}

// Two threads make 60 saves each, so the model ends at 120 and that value must be on disk. If one
// thread seals 7 and the other seals 8 but commits first, the late commit of 7 must not bring the
// older value back.
TEST(ProfileTransactionTest, CommitsLandInSealOrderAndDroppedOnesNever) {
    const fs::path folder = FreshFolder("order");
    const std::wstring file = (folder / "config.ini").wstring();
    PortableProfileFile files;
    std::mutex modelLock;
    int model = 0;

    // Each thread changes the model under the lock, seals its save of it there
    // and commits after the lock is released, as the store operations do.
    const auto worker = [&] {
        for (int i = 0; i < 60; ++i) {
            // The transaction is created outside the lock; its place in the order comes from Seal,
            // which has to run under the same lock as the change to the model. Sealing after the
            // unlock would let the other thread's newer value take the earlier place.
            ProfileTransaction save(files, file);
            {
                std::lock_guard<std::mutex> guard(modelLock);
                ++model;
                save.Set(L"Config1", L"DPI_LEVEL", std::to_wstring(model));
                // The key runs through K1, K2 and K3, so neighbouring saves do not all write the
                // same set of keys.
                save.Set(L"Config1", L"K" + std::to_wstring(i % 3 + 1), std::to_wstring(model));
                save.Seal();
            }
            EXPECT_NE(save.Commit(), SaveOutcome::Refused);
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    // Both threads have been joined, so model can be read here without the lock.
    EXPECT_EQ(files.Read(file, L"Config1", L"DPI_LEVEL", 10), std::to_wstring(model)) << "the newest save is on disk";

    {
        // The block ends the transaction's life sealed but not committed. Its -1 must not reach
        // the file, and its abandoned place must not hold up the next commit on the same file.
        ProfileTransaction dropped(files, file);
        dropped.Set(L"Config1", L"DPI_LEVEL", L"-1");
        dropped.Seal();
    }
    // Nothing was set and nothing sealed, so the commit has no change to write and reports
    // Unchanged.
    ProfileTransaction empty(files, file);
    EXPECT_EQ(empty.Commit(), SaveOutcome::Unchanged);
    EXPECT_EQ(files.Read(file, L"Config1", L"DPI_LEVEL", 10), std::to_wstring(model));
}

// Counts what reaches the disk.
class CountingStore : public NativeFileStore {
public:
    // Counted before the call, so a read that fails counts as well.
    ReadResult ReadWhole(const std::wstring& path, std::string& bytes) override {
        ++reads[path];
        return NativeFileStore::ReadWhole(path, bytes);
    }
    // A replacement is counted by the writing of its temporary file. The path must be that of the
    // file being replaced, since the test looks the counts up under the config and macro paths.
    Result WriteTemp(const std::wstring& path, const std::string& bytes) override {
        ++replacements[path];
        return NativeFileStore::WriteTemp(path, bytes);
    }
    // Looking up a path that was not touched gives 0, which the cases expecting no access rely on.
    // Keys are compared as plain strings, so two spellings of one path would be counted apart.
    std::map<std::wstring, int> reads, replacements;
};

// Runs the store operations on one Program over the counting store. The cases share that Program
// and its files and run in the order listed, so each one starts from what those before it left
// behind.
TEST(ProfileTransactionTest, EachOperationReadsOrReplacesItsFileOnce) {
    const fs::path folder = FreshFolder("once");
    WriteFile(folder / "skins" / "defMacro.dat", "[Macros]\r\nmacroNum=0\r\n");
    CountingStore store;
    PortableProfileFile files(store);
    fakes::FakeUi ui;
    auto program = std::make_unique<Program>();
    program->paths = BuildPaths(folder.wstring());
    program->ports.files = &files;
    program->ports.ui = &ui;
    const std::wstring& config = program->paths.configPath;
    const std::wstring& macros = program->paths.macroPath;
    program->config.settings = FactoryProfile1();
    program->config.currentProfile = 2;

    const struct {
        const char* name;
        std::function<void()> run;
        // Expected accesses for one case. Reads of the macro file are counted by the store but not
        // checked.
        int configReads, configReplacements, macroReplacements;
    } cases[] = {
        {"save", [&] { SaveProfile(*program, config, 2); }, 1, 1, 0},
        {"dpi level", [&] { program->config.settings.dpiLevel = 3; SaveDpiLevel(*program, config, 2); }, 1, 1, 0},
        {"load", [&] { LoadProfile(*program, config, 2, false); }, 1, 0, 0},
        {"push", [&] { ApplyConfiguration(*program); }, 1, 1, 0},
        {"macros", [&] { program->macros.macroCount = 2; SaveMacros(*program, macros); }, 0, 0, 1},
        // The profiles in one replacement, then the push's.
        {"reset", [&] { RestoreFactoryDefaults(*program); }, 1 + 4 + 1 + 1, 2, 1},
    };
    for (const auto& c : cases) {
        // Both maps are emptied before each case, so setup and earlier cases do not show up in its
        // counts.
        store.reads.clear();
        store.replacements.clear();
        c.run();
        EXPECT_EQ(store.reads[config], c.configReads) << c.name;
        EXPECT_EQ(store.replacements[config], c.configReplacements) << c.name;
        EXPECT_EQ(store.replacements[macros], c.macroReplacements) << c.name;
    }
    EXPECT_TRUE(ui.Messages().empty());
}

}  // namespace
}  // namespace kdx
