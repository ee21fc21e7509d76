#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/factory_reset.h"
#include "base/program.h"
#include "base/save_failure.h"
#include "config/config_store.h"
#include "config/profile_file.h"
#include "fakes/fake_ui.h"
#include "kdxctl_runner.h"

namespace kdx {
namespace {

namespace fs = std::filesystem;

fs::path FreshFolder(const std::string& name) {
    const char* base = std::getenv("KDX_TEST_TMP");
    fs::path folder = fs::path(base ? base : fs::temp_directory_path().string()) /
                      ("config_store_" + std::to_string(getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "skins");
    return folder;
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The real file layer with a log of what reached it and writes refused per
// file, standing for a read-only file (permissions do not bind root).
class RecordingFiles : public ProfileFilePort {
public:
    std::wstring Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                      size_t bufferSize) override {
        Note(file, L"read " + section);
        return real_.Read(file, section, key, bufferSize);
    }
    bool Write(const std::wstring& file, const std::wstring& section, const std::wstring& key,
               const std::wstring& value) override {
        Note(file, L"write " + section);
        std::lock_guard<std::mutex> guard(mutex_);
        ++writes_;
        if (refused_.count(file)) return false;
        return real_.Write(file, section, key, value);
    }
    bool Exists(const std::wstring& file) override { return real_.Exists(file); }
    std::vector<std::wstring> ReadMany(const std::wstring& file, const std::vector<ProfileRead>& reads) override {
        for (const ProfileRead& r : reads) Note(file, L"read " + r.section);
        return real_.ReadMany(file, reads);
    }
    // One entry for a whole transaction: "write Config1 Config5" for the
    // sections it touches, in order.
    SaveOutcome WriteMany(const std::wstring& file, const std::vector<ProfileWrite>& writes) override {
        std::wstring entry = L"write";
        std::wstring last;
        for (const ProfileWrite& w : writes) {
            if (w.section != last) entry += L" " + w.section;
            last = w.section;
        }
        Note(file, entry);
        std::lock_guard<std::mutex> guard(mutex_);
        ++writes_;
        if (refused_.count(file)) return SaveOutcome::Refused;
        return real_.WriteMany(file, writes);
    }

    void Refuse(const std::wstring& file) {
        std::lock_guard<std::mutex> guard(mutex_);
        refused_.insert(file);
    }
    // Operations on one file, consecutive repeats folded ("write Config1"
    // once for its 17 keys), with the marks a test adds.
    std::vector<std::wstring> Log(const std::wstring& file) {
        std::lock_guard<std::mutex> guard(mutex_);
        return logs_[file];
    }
    void Mark(const std::wstring& file, const std::wstring& mark) {
        std::lock_guard<std::mutex> guard(mutex_);
        logs_[file].push_back(mark);
    }
    int Writes() {
        std::lock_guard<std::mutex> guard(mutex_);
        return writes_;
    }

private:
    void Note(const std::wstring& file, const std::wstring& entry) {
        std::lock_guard<std::mutex> guard(mutex_);
        std::vector<std::wstring>& log = logs_[file];
        if (log.empty() || log.back() != entry) log.push_back(entry);
    }

    PortableProfileFile real_;
    std::mutex mutex_;
    std::set<std::wstring> refused_;
    std::map<std::wstring, std::vector<std::wstring>> logs_;
    int writes_ = 0;
};

struct StoreFixture {
    fs::path folder;
    RecordingFiles files;
    fakes::FakeUi ui;
    std::unique_ptr<Program> program = std::make_unique<Program>();

    explicit StoreFixture(const std::string& name) : folder(FreshFolder(name)) {
        program->paths = BuildPaths(folder.wstring());
        program->ports.files = &files;
        program->ports.ui = &ui;
        // No message box may wait while the model is locked: the listener
        // would stall behind it.
        ui.onMessageBox = [this](const std::wstring&) {
            bool lockedElsewhere = false;
            std::thread([&] {
                lockedElsewhere = !program->lock.try_lock();
                if (!lockedElsewhere) program->lock.unlock();
            }).join();
            EXPECT_FALSE(lockedElsewhere) << "message box shown under the model lock";
        };
    }
    fs::path Config() const { return folder / "config.ini"; }
    const std::wstring& ConfigPath() const { return program->paths.configPath; }
    ConfigModel& Model() { return program->config; }
};

std::string Section(const std::string& name, const std::vector<int>& values) {
    static const char* const keys[] = {"K1", "K2", "K3", "K4", "K5", "K6", "K7", "K8", "DPI_LEVEL", "WHEEL_STATUS",
                                       "DPI_SET1", "DPI_SET_EN1", "DPI_SET2", "DPI_SET_EN2", "DPI_SET3",
                                       "DPI_SET_EN3", "DPI_SET4", "DPI_SET_EN4", "LED_STATUS"};
    std::string out = "[" + name + "]\r\n";
    for (size_t i = 0; i < values.size(); ++i) out += std::string(keys[i]) + "=" + std::to_string(values[i]) + "\r\n";
    return out;
}

ProfileSettings Settings(const std::vector<int>& v) {
    ProfileSettings s;
    for (int b = 0; b < 8; ++b) s.keyFunction[b] = v[b];
    s.dpiLevel = v[8];
    s.wheelStatus = v[9];
    for (int l = 0; l < 4; ++l) {
        s.dpiSet[l] = static_cast<uint8_t>(v[10 + 2 * l]);
        s.dpiSetEnabled[l] = v[11 + 2 * l] != 0 ? 1 : 0;
    }
    s.ledStatus = static_cast<uint8_t>(v[18]);
    return s;
}

std::string Describe(const ProfileSettings& s) {
    std::string out;
    for (const ProfileEntry& e : ProfileEntries(s)) {
        out += std::string(e.key.begin(), e.key.end()) + "=" + std::to_string(e.value) + " ";
    }
    return out;
}

const std::vector<int> kSample = {31, 2, 3, 5, 4, 6, 40, 41, 2, 1, 3, 1, 0, 0, 4, 1, 2, 1, 2};

// ---------------------------------------------------------------- loading

struct LoadCase {
    const char* name;
    std::string section;  // body of [Config1], without the header
    ProfileSettings expected;
};

ProfileSettings With(std::vector<int> values, std::map<int, int> changes) {
    for (const auto& [index, value] : changes) values[index] = value;
    return Settings(values);
}

class LoadProfileTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadProfileTest, ReadsWithTheDecimalRuleWidthsAndNarrowing) {
    const LoadCase& c = GetParam();
    StoreFixture f(c.name);
    WriteText(f.Config(), "[Config1]\r\n" + c.section);
    f.Model().appliedLed = 3;
    f.Model().dpiAction[0] = 2;
    f.Model().currentProfile = 4;

    LoadProfile(*f.program, f.ConfigPath(), 1, false);

    EXPECT_EQ(Describe(f.Model().settings), Describe(c.expected));
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(f.Model().appliedDpiSet[l], c.expected.dpiSet[l]) << "level " << l;
        EXPECT_EQ(f.Model().dpiSliderArea[l], 45 + 5 * l + c.expected.dpiSet[l]) << "level " << l;
    }
    EXPECT_EQ(f.Model().appliedLed, 3);
    EXPECT_EQ(f.Model().dpiAction[0], 2);
    EXPECT_EQ(f.Model().currentProfile, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadProfileTest,
    ::testing::Values(
        LoadCase{"whole_profile", Section("x", kSample).substr(5), Settings(kSample)},
        LoadCase{"missing_section_is_zeros", "", ProfileSettings{}},
        LoadCase{"blanks_then_digits", "K1=  12x\r\nK2=x12\r\nK3=-7\r\nK4=+9\r\n",
                 With(std::vector<int>(19, 0), {{0, 12}, {1, 0}, {2, -7}, {3, 9}})},
        LoadCase{"four_characters_for_buttons", "K1=123456\r\nDPI_LEVEL=99999\r\nLED_STATUS=12345\r\nK2=-12345\r\n",
                 With(std::vector<int>(19, 0), {{0, 1234}, {8, 9999}, {18, 1234 & 0xFF}, {1, -123}})},
        LoadCase{"nine_characters_for_dpi", "DPI_SET1=1234567890\r\nDPI_SET_EN1=0000000001\r\n",
                 With(std::vector<int>(19, 0), {{10, 123456789 & 0xFF}, {11, 0}})},
        LoadCase{"dpi_code_low_byte", "DPI_SET1=300\r\nDPI_SET2=-1\r\nLED_STATUS=259\r\n",
                 With(std::vector<int>(19, 0), {{10, 44}, {12, 255}, {18, 3}})},
        LoadCase{"enable_flag_any_nonzero", "DPI_SET_EN1=7\r\nDPI_SET_EN2=-3\r\nDPI_SET_EN3=256\r\nDPI_SET_EN4=x1\r\n",
                 With(std::vector<int>(19, 0), {{11, 1}, {13, 1}, {15, 1}, {17, 0}})},
        LoadCase{"quoted_and_lowercase", "k1=\"33\"\r\n dpi_level = 3 \r\nwheel_status='1'\r\n",
                 With(std::vector<int>(19, 0), {{0, 33}, {8, 3}, {9, 1}})}),
    [](const ::testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

TEST(LoadProfileTest, ResetSectionsAndMissingFile) {
    StoreFixture f("reset_section");
    WriteText(f.Config(), Section("Config2", kSample) + Section("CfgReset2", std::vector<int>(19, 1)));
    LoadProfile(*f.program, f.ConfigPath(), 2, true);
    EXPECT_EQ(Describe(f.Model().settings), Describe(Settings(std::vector<int>(19, 1))));

    LoadProfile(*f.program, (f.folder / "absent.ini").wstring(), 2, false);
    EXPECT_EQ(Describe(f.Model().settings), Describe(ProfileSettings{}));
    EXPECT_EQ(f.Model().dpiSliderArea[3], 60);
}

TEST(LoadProfileTest, HostileFilesLoadWithoutHarm) {
    std::mt19937 random(7);
    std::vector<std::string> contents = {
        std::string(70000, '['), "[Config1]\r\n" + std::string(100000, '='),
        "[Config1]\r\nK1=" + std::string(50000, '9') + "\r\nDPI_SET1=-99999999999\r\n",
        std::string("\xFF\xFE", 2) + std::string(3, '\0'),  // UTF-16 of odd length
        std::string("\xFF\xFE[\0C\0", 6)};
    std::string noise(20000, '\0');
    for (char& c : noise) c = static_cast<char>(random() % 256);
    contents.push_back("[Config1]\n" + noise);
    for (size_t i = 0; i < contents.size(); ++i) {
        StoreFixture f("hostile_" + std::to_string(i));
        WriteText(f.Config(), contents[i]);
        LoadProfile(*f.program, f.ConfigPath(), 1, false);
        EXPECT_LE(f.Model().settings.keyFunction[0], 9999) << i;
        EXPECT_TRUE(SaveProfile(*f.program, f.ConfigPath(), 1)) << i;
    }
}

TEST(ReadCurrentProfileNumberTest, ReadsAtMostFourCharacters) {
    const std::pair<std::string, int> cases[] = {
        {"", 0}, {"[Init]\r\n", 0}, {"[Init]\r\nCurConfig=3\r\n", 3}, {"[init]\r\ncurconfig= 2x\r\n", 2},
        {"[Init]\r\nCurConfig=12345\r\n", 1234}, {"[Init]\r\nCurConfig=abc\r\n", 0}};
    for (const auto& [text, expected] : cases) {
        StoreFixture f("current");
        WriteText(f.Config(), text);
        EXPECT_EQ(ReadCurrentProfileNumber(*f.program, f.ConfigPath()), expected) << text;
    }
}

// ----------------------------------------------------------------- saving

TEST(SaveProfileTest, WritesEveryKeyInOrderAndLeavesOthersInPlace) {
    StoreFixture f("save");
    WriteText(f.Config(), "[Config3]\r\nK1=9\r\nNOTE=keep\r\n[Config4]\r\nK1=4\r\n");
    f.Model().settings = Settings(kSample);
    f.Model().settings.dpiSetEnabled[1] = 7;
    f.Model().appliedDpiSet[0] = 99;

    ASSERT_TRUE(SaveProfile(*f.program, f.ConfigPath(), 3));

    EXPECT_EQ(ReadText(f.Config()),
              "[Config3]\r\nK1=31\r\nNOTE=keep\r\nK2=2\r\nK3=3\r\nK4=5\r\nK5=4\r\nK6=6\r\nK7=40\r\nK8=41\r\n"
              "DPI_LEVEL=2\r\nWHEEL_STATUS=1\r\nDPI_SET1=3\r\nDPI_SET_EN1=1\r\nDPI_SET2=0\r\nDPI_SET_EN2=1\r\n"
              "DPI_SET3=4\r\nDPI_SET_EN3=1\r\nDPI_SET4=2\r\nDPI_SET_EN4=1\r\nLED_STATUS=2\r\n[Config4]\r\nK1=4\r\n");
}

TEST(SaveProfileTest, SavedProfileLoadsBackAndDpiLevelAloneIsWritten) {
    StoreFixture f("round_trip");
    f.Model().settings = Settings(kSample);
    f.Model().settings.keyFunction[2] = -45;
    const ProfileSettings saved = f.Model().settings;
    ASSERT_TRUE(SaveProfile(*f.program, f.ConfigPath(), 5));
    f.Model().settings = ProfileSettings{};
    LoadProfile(*f.program, f.ConfigPath(), 5, false);
    EXPECT_EQ(Describe(f.Model().settings), Describe(saved));

    WriteText(f.Config(), "[Config6]\r\nK1=7\r\nDPI_LEVEL=0\r\n");
    f.Model().settings.dpiLevel = 3;
    ASSERT_TRUE(SaveDpiLevel(*f.program, f.ConfigPath(), 6));
    EXPECT_EQ(ReadText(f.Config()), "[Config6]\r\nK1=7\r\nDPI_LEVEL=3\r\n");
}

TEST(SaveProfileTest, RefusedWriteStopsAndReportsFailure) {
    StoreFixture f("refused");
    f.files.Refuse(f.ConfigPath());
    f.Model().settings = Settings(kSample);
    EXPECT_FALSE(SaveProfile(*f.program, f.ConfigPath(), 1));
    EXPECT_EQ(f.files.Writes(), 1);
    EXPECT_FALSE(SaveDpiLevel(*f.program, f.ConfigPath(), 1));
    EXPECT_FALSE(fs::exists(f.Config()));
    EXPECT_EQ(Describe(f.Model().settings), Describe(Settings(kSample)));
    // Whoever commits a refused save tells the user, once for the episode.
    EXPECT_EQ(f.ui.Messages(), std::vector<std::wstring>{SaveFailedText(f.ConfigPath())});
}

// ------------------------------------------------------- import and export

TEST(ImportExportTest, DialogsAskAsTheProgramDoes) {
    StoreFixture f("dialogs");
    ImportProfile(*f.program);
    ExportProfile(*f.program);
    const auto dialogs = f.ui.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].kind, fakes::FakeUi::DialogKind::Open);
    EXPECT_EQ(dialogs[0].request.filter, L"All Files(*.ini)|*.ini||");
    EXPECT_EQ(dialogs[0].request.defaultExtension, L"");
    EXPECT_EQ(dialogs[0].request.initialFolder, f.folder.wstring());
    EXPECT_FALSE(dialogs[0].request.confirmOverwrite);
    EXPECT_EQ(dialogs[1].kind, fakes::FakeUi::DialogKind::Save);
    EXPECT_EQ(dialogs[1].request.filter, L"All Files(*.ini)|*.ini||");
    EXPECT_EQ(dialogs[1].request.defaultExtension, L"ini");
    EXPECT_EQ(dialogs[1].request.initialFolder, f.folder.wstring());
    EXPECT_TRUE(dialogs[1].request.confirmOverwrite);
    // Cancelled: nothing loaded, written or redrawn.
    EXPECT_EQ(f.ui.Repaints(), 0);
    EXPECT_EQ(f.files.Writes(), 0);
}

TEST(ImportExportTest, ExportWritesConfig7AndImportLoadsIt) {
    StoreFixture f("exchange");
    const fs::path exported = f.folder / "mine.ini";
    WriteText(exported, "[Other]\r\nA=1\r\n");
    f.Model().settings = Settings(kSample);
    f.ui.QueueDialogAnswer(exported.wstring());
    ExportProfile(*f.program);
    EXPECT_EQ(ReadText(exported), "[Other]\r\nA=1\r\n" + Section("Config7", kSample));
    EXPECT_EQ(f.ui.Repaints(), 1);

    f.Model().settings = ProfileSettings{};
    f.ui.QueueDialogAnswer(exported.wstring());
    ImportProfile(*f.program);
    EXPECT_EQ(Describe(f.Model().settings), Describe(Settings(kSample)));
    EXPECT_EQ(f.ui.Repaints(), 2);
    EXPECT_FALSE(fs::exists(f.Config())) << "import saves nothing";
    EXPECT_TRUE(f.ui.Messages().empty());
}

TEST(ImportExportTest, ImportWithoutConfig7LoadsZeros) {
    StoreFixture f("import_zeros");
    const fs::path file = f.folder / "other.ini";
    WriteText(file, Section("Config1", kSample));
    f.Model().settings = Settings(kSample);
    f.ui.QueueDialogAnswer(file.wstring());
    ImportProfile(*f.program);
    EXPECT_EQ(Describe(f.Model().settings), Describe(ProfileSettings{}));
}

TEST(ImportExportTest, RefusedExportTellsTheUserOnce) {
    StoreFixture f("export_refused");
    const std::wstring file = (f.folder / "locked.ini").wstring();
    f.files.Refuse(file);
    f.Model().settings = Settings(kSample);
    f.ui.QueueDialogAnswer(file);
    ExportProfile(*f.program);
    EXPECT_EQ(f.ui.Messages(), std::vector<std::wstring>{SaveFailedText(file)});
    EXPECT_EQ(Describe(f.Model().settings), Describe(Settings(kSample)));
}

// ------------------------------------------------------------------ reset

struct ResetFixture : StoreFixture {
    explicit ResetFixture(const std::string& name) : StoreFixture(name) {
        WriteText(Config(), "[Init]\r\nCurConfig=3\r\n" + Section("Config1", kSample) + Section("Config2", kSample) +
                                Section("Config3", kSample) + Section("Config4", kSample) +
                                Section("Config5", kSample) + Section("CfgReset1", std::vector<int>(19, 9)) +
                                Section("CfgReset2", std::vector<int>(19, 2)) +
                                Section("CfgReset4", std::vector<int>(19, 4)) +
                                Section("CfgReset5", std::vector<int>(19, 5)));
        WriteText(folder / "skins" / "defMacro.dat", "[Macros]\r\nmacroNum=0\r\n");
        Model().currentProfile = 3;
        Model().settings = Settings(kSample);
    }
    ProfileSettings Stored(int n) {
        Program probe;
        probe.ports.files = &files;
        LoadProfile(probe, ConfigPath(), n, false);
        return probe.config.settings;
    }
};

TEST(RestoreFactoryDefaultsTest, ProfilesTakeTheirFactoryValuesInOrder) {
    ResetFixture f("reset_order");
    f.program->page.page = PAGE_ADVANCED;
    int refills = 0;
    f.program->hooks.refillMacroList = [&] {
        ++refills;
        f.files.Mark(f.ConfigPath(), L"refill");
        // By now the model holds the current profile again, in its factory state.
        EXPECT_EQ(Describe(f.Model().settings), Describe(ProfileSettings{}));
    };

    RestoreFactoryDefaults(*f.program);

    EXPECT_EQ(Describe(f.Stored(1)), Describe(FactoryProfile1()));
    EXPECT_EQ(Describe(f.Stored(2)), Describe(Settings(std::vector<int>(19, 2))));
    EXPECT_EQ(Describe(f.Stored(3)), Describe(ProfileSettings{})) << "no CfgReset3: zeros";
    EXPECT_EQ(Describe(f.Stored(4)), Describe(Settings(std::vector<int>(19, 4))));
    EXPECT_EQ(Describe(f.Stored(5)), Describe(Settings(std::vector<int>(19, 5))));
    EXPECT_EQ(f.Model().currentProfile, 3);
    EXPECT_EQ(refills, 1);
    EXPECT_GE(f.ui.Repaints(), 1);

    // The five profiles land in one write, in the order they were taken.
    const std::vector<std::wstring> expected = {
        L"read CfgReset5", L"read CfgReset4", L"read CfgReset3", L"read CfgReset2",
        L"write Config1 Config5 Config4 Config3 Config2", L"read Config3", L"refill"};
    const std::vector<std::wstring> log = f.files.Log(f.ConfigPath());
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::wstring>(log.begin(), log.begin() + expected.size()), expected);
    // Whatever follows (the push) touches no user profile but the current one.
    for (size_t i = expected.size(); i < log.size(); ++i) {
        EXPECT_TRUE(log[i] == L"write Init Config6 Config3" || log[i].rfind(L"read ", 0) == 0)
            << std::string(log[i].begin(), log[i].end());
    }
    EXPECT_TRUE(f.ui.Messages().empty());
}

TEST(RestoreFactoryDefaultsTest, FactoryProfileOneWhateverTheFileSays) {
    ResetFixture f("reset_profile1");
    f.Model().currentProfile = 1;
    RestoreFactoryDefaults(*f.program);
    EXPECT_EQ(Describe(f.Model().settings), Describe(FactoryProfile1()));
    const int expectedAreas[] = {46, 52, 59, 60};
    for (int l = 0; l < 4; ++l) EXPECT_EQ(f.Model().dpiSliderArea[l], expectedAreas[l]);
}

TEST(RestoreFactoryDefaultsTest, MacroListRefilledOnlyOnTheAdvancedPage) {
    for (uint8_t page : {PAGE_MAIN, PAGE_LIGHTING}) {
        ResetFixture f("reset_page_" + std::to_string(page));
        f.program->page.page = page;
        int refills = 0;
        f.program->hooks.refillMacroList = [&] { ++refills; };
        RestoreFactoryDefaults(*f.program);
        EXPECT_EQ(refills, 0) << int(page);
    }
}

TEST(RestoreFactoryDefaultsTest, RefusedSavesTellTheUserOnce) {
    ResetFixture f("reset_refused");
    const std::string before = ReadText(f.Config());
    f.files.Refuse(f.ConfigPath());
    f.files.Refuse(f.program->paths.macroPath);
    RestoreFactoryDefaults(*f.program);
    EXPECT_EQ(f.ui.Messages(),
              std::vector<std::wstring>{SaveFailedText(f.ConfigPath() + L"\n" + f.program->paths.macroPath)});
    EXPECT_EQ(ReadText(f.Config()), before);
    // The model keeps what it loaded: profile 3 as the file still has it.
    EXPECT_EQ(Describe(f.Model().settings), Describe(Settings(kSample)));
}

TEST(SaveFailureTest, EpisodesArePerFileAndEndOnlyWhenThatFileIsWritten) {
    StoreFixture f("batch");
    const std::wstring a = L"C:\\KDX\\config.ini", b = L"C:\\KDX\\Macro.dat";
    const auto boxes = [&] { return f.ui.Messages().size(); };
    NotifySaveFailed(*f.program, a);
    NotifySaveFailed(*f.program, a);
    EXPECT_EQ(f.ui.Messages(), std::vector<std::wstring>{SaveFailedText(a)}) << "one box for the episode";
    NotifySaveFailed(*f.program, b);
    EXPECT_EQ(boxes(), 2u) << "another file has an episode of its own";

    TellSaveOutcomes(*f.program, {{a, SaveOutcome::Unchanged}});
    NoteSaveWritten(*f.program, b);
    NotifySaveFailed(*f.program, a);
    EXPECT_EQ(boxes(), 2u) << "neither a save that changed nothing nor another file's ends the episode";
    NoteSaveWritten(*f.program, a);
    NotifySaveFailed(*f.program, a);
    EXPECT_EQ(boxes(), 3u) << "written again, the next failure is a new episode";

    NoteSaveWritten(*f.program, a);
    NoteSaveWritten(*f.program, b);
    {
        SaveFailureBatch outer(*f.program);
        {
            SaveFailureBatch inner(*f.program);
            NotifySaveFailed(*f.program, a);
        }
        NotifySaveFailed(*f.program, b);
        NotifySaveFailed(*f.program, a);
        EXPECT_EQ(boxes(), 3u);
    }
    ASSERT_EQ(boxes(), 4u);
    EXPECT_EQ(f.ui.Messages()[3], SaveFailedText(a + L"\n" + b)) << "each file once, when the outermost closes";
    { SaveFailureBatch quiet(*f.program); }
    EXPECT_EQ(boxes(), 4u);
}

// ------------------------------------------------------------ concurrency

TEST(ConfigStoreConcurrencyTest, ListenerSavesWhileTheWindowLoads) {
    StoreFixture f("threads");
    WriteText(f.Config(), Section("Config1", kSample) + Section("Config2", std::vector<int>(19, 1)));
    std::thread listener([&] {
        for (int i = 0; i < 30; ++i) {
            {
                std::lock_guard<std::recursive_mutex> guard(f.program->lock);
                f.Model().settings.dpiLevel = i % 4;
            }
            SaveDpiLevel(*f.program, f.ConfigPath(), 2);
        }
    });
    for (int i = 0; i < 30; ++i) LoadProfile(*f.program, f.ConfigPath(), 1 + i % 2, false);
    listener.join();
    LoadProfile(*f.program, f.ConfigPath(), 1, false);
    EXPECT_EQ(Describe(f.Model().settings), Describe(Settings(kSample)));
}

// ----------------------------------------------------------------- kdxctl

using testing_ctl::CtlResult;
using testing_ctl::RunCtl;

TEST(ProfileVerbTest, ShowPrintsLoadedValuesInSaveOrder) {
    const fs::path folder = FreshFolder("verb_show");
    const std::string config = (folder / "config.ini").string();
    WriteText(config, "[Config2]\r\nK1=  12x\r\nK8=123456\r\nDPI_SET1=300\r\nDPI_SET_EN1=7\r\nDPI_LEVEL=3\r\n" +
                          Section("CfgReset2", std::vector<int>(19, 1)));
    const CtlResult shown = RunCtl({"profile", "show", "--config", config, "2"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.out,
              "K1=12\nK2=0\nK3=0\nK4=0\nK5=0\nK6=0\nK7=0\nK8=1234\nDPI_LEVEL=3\nWHEEL_STATUS=0\n"
              "DPI_SET1=44\nDPI_SET_EN1=1\nDPI_SET2=0\nDPI_SET_EN2=0\nDPI_SET3=0\nDPI_SET_EN3=0\n"
              "DPI_SET4=0\nDPI_SET_EN4=0\nLED_STATUS=0\n");
    const CtlResult reset = RunCtl({"profile", "show", "--reset", "--config", config, "2"});
    EXPECT_EQ(reset.code, 0);
    EXPECT_EQ(reset.out.substr(0, 15), "K1=1\nK2=1\nK3=1\n");
}

TEST(ProfileVerbTest, CopyLoadsOneProfileAndSavesItAsAnother) {
    const fs::path folder = FreshFolder("verb_copy");
    const fs::path config = folder / "config.ini";
    WriteText(config, Section("Config1", kSample) + "[Config4]\r\nK1=9\r\n");
    const CtlResult copied = RunCtl({"profile", "copy", "--config", config.string(), "1", "4"});
    EXPECT_EQ(copied.code, 0) << copied.err;
    EXPECT_EQ(ReadText(config), Section("Config1", kSample) + Section("Config4", kSample));
}

TEST(ProfileVerbTest, ErrorsAndUsage) {
    const fs::path folder = FreshFolder("verb_errors");
    const std::string config = (folder / "config.ini").string();
    WriteText(config, Section("Config1", kSample));
    const std::string missing = (folder / "none.ini").string();
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {{"profile", "show", "--config", missing, "1"}, 1},
        {{"profile", "copy", "--config", missing, "1", "2"}, 1},
        {{"profile", "show", "--config", config, "8"}, 1},
        {{"profile", "show", "--config", config, "-1"}, 1},
        {{"profile", "show", "--config", config, "one"}, 1},
        {{"profile", "copy", "--config", config, "1", "x"}, 1},
        {{"profile", "show", "--config", config}, 2},
        {{"profile", "show", "--config"}, 2},
        {{"profile", "show", "--bogus", "1"}, 2},
        {{"profile", "copy", "--reset", "1", "2"}, 2},
        {{"profile", "copy", "1"}, 2},
        {{"profile", "move", "1", "2"}, 2},
        {{"profile"}, 2},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        const CtlResult r = RunCtl(c.args);
        EXPECT_EQ(r.code, c.code) << joined;
        EXPECT_TRUE(r.out.empty()) << joined;
        if (c.code == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined << r.err;
        }
    }
    EXPECT_EQ(ReadText(config), Section("Config1", kSample)) << "failed commands write nothing";
}

TEST(ProfileVerbTest, CopyIntoUnwritableFileFails) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const fs::path folder = FreshFolder("verb_readonly");
    const fs::path config = folder / "config.ini";
    WriteText(config, Section("Config1", kSample));
    fs::permissions(config, fs::perms::owner_read);
    const CtlResult r = RunCtl({"profile", "copy", "--config", config.string(), "1", "2"});
    fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace kdx
