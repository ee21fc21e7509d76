#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "base/program.h"
#include "base/save_failure.h"
#include "fakes/memory_profile_file.h"
#include "macro/macro_digits.h"
#include "macro/macro_store.h"

namespace kdx {
namespace {

const std::wstring MACRO_FILE = L"C:\\KDX\\Macro.dat";

class RecordingUi : public UiPort {
public:
    void MessageBox(const std::wstring& text) override { messages.push_back(text); }
    void RequestRepaint() override { events.push_back(L"repaint"); }
    std::optional<std::wstring> AskOpenFile(const FileDialogRequest& request) override {
        openRequests.push_back(request);
        return answer;
    }
    std::optional<std::wstring> AskSaveFile(const FileDialogRequest& request) override {
        saveRequests.push_back(request);
        return answer;
    }

    std::optional<std::wstring> answer;
    std::vector<std::wstring> messages;
    std::vector<std::wstring> events;
    std::vector<FileDialogRequest> openRequests, saveRequests;
};

// A record whose every byte, names and unused event slots included, is noise.
MacroRecord NoiseRecord(std::mt19937& random) {
    MacroBytes bytes;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return DecodeMacroBytes(bytes);
}

MacroRecord ExampleRecord() {
    MacroRecord r;
    r.SetName(L"ab");
    r.repeatMode = 0;
    r.repeatCount = 1;
    r.eventCount = 1;
    r.events[0] = {0x41, ACTION_DOWN, 30};
    return r;
}

class MacroStoreTest : public testing::Test {
protected:
    MacroStoreTest() {
        program.ports.files = &files;
        program.ports.ui = &ui;
        program.paths = BuildPaths(L"C:\\KDX");
    }

    void SetCount(const std::wstring& value) { files.SetRaw(MACRO_FILE, L"Macros", L"macroNum", value); }
    void SetRecord(int i, const std::wstring& value) {
        files.SetRaw(MACRO_FILE, L"Macros", std::to_wstring(i), value);
    }
    void SetRecord(int i, const MacroRecord& r) { SetRecord(i, EncodeMacroDigits(EncodeMacroBytes(r))); }

    fakes::MemoryProfileFile files;
    RecordingUi ui;
    Program program;
};

TEST(MacroDigitsTest, ExampleRecordEncodesAsDocumented) {
    const std::wstring digits = EncodeMacroDigits(EncodeMacroBytes(ExampleRecord()));
    ASSERT_EQ(digits.size(), 3192u);
    EXPECT_EQ(digits.substr(0, 18), L"097000098000000000");
    EXPECT_EQ(digits.substr(18, 120 - 18), std::wstring(102, L'0'));
    EXPECT_EQ(digits.substr(120, 12), L"000001000001");
    EXPECT_EQ(digits.substr(132, 12), L"065001030000");
    EXPECT_EQ(digits.substr(144), std::wstring(3192 - 144, L'0'));
}

TEST(MacroDigitsTest, EveryByteValueSurvivesTheDigits) {
    MacroBytes bytes;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    bytes[0] = 0, bytes[1] = 9, bytes[2] = 10, bytes[3] = 99, bytes[4] = 100, bytes[1063] = 255;
    const std::wstring digits = EncodeMacroDigits(bytes);
    EXPECT_EQ(digits.substr(0, 15), L"000009010099100");
    EXPECT_EQ(digits.substr(3189), L"255");
    EXPECT_EQ(DecodeMacroDigits(digits), bytes);
}

TEST(MacroDigitsTest, GroupsFollowTheDecimalPrefixRuleAndKeepTheLowByte) {
    const struct {
        const wchar_t* group;
        int byte;
    } cases[] = {
        {L"1x2", 1}, {L"   ", 0}, {L" 12", 12}, {L"x12", 0}, {L"999", 999 & 0xFF},
        {L"256", 0}, {L"-01", 255}, {L"+07", 7},  {L"abc", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "group \"" << std::string(c.group, c.group + 3) << "\"");
        // The group sits between two known ones so that a misaligned read shows.
        const std::wstring value = std::wstring(L"011") + c.group + L"022";
        const MacroBytes bytes = DecodeMacroDigits(value);
        EXPECT_EQ(bytes[0], 11);
        EXPECT_EQ(bytes[1], c.byte);
        EXPECT_EQ(bytes[2], 22);
        EXPECT_EQ(bytes[3], 0);
    }
}

TEST(MacroDigitsTest, ShortAndLongValuesStayInsideTheRecord) {
    EXPECT_EQ(DecodeMacroDigits(L""), MacroBytes{});
    const MacroBytes partial = DecodeMacroDigits(L"0970009");
    EXPECT_EQ(partial[0], 97);
    EXPECT_EQ(partial[1], 0);
    EXPECT_EQ(partial[2], 9);  // a cut group reads what is there
    EXPECT_EQ(partial[3], 0);

    MacroBytes full;
    full.fill(200);
    const MacroBytes longer = DecodeMacroDigits(EncodeMacroDigits(full) + L"123456");
    EXPECT_EQ(longer, full);
}

TEST_F(MacroStoreTest, FullTableRoundTripsByteForByte) {
    std::mt19937 random(1234);
    program.macros.macroCount = MAX_MACROS;
    for (MacroRecord& r : program.macros.macros) r = NoiseRecord(random);
    program.macros.macros[5].eventCount = 255;
    program.macros.macros[5].events[254] = {0xF2, ACTION_UP, 0xFFFF};
    std::vector<MacroBytes> before;
    for (const MacroRecord& r : program.macros.macros) before.push_back(EncodeMacroBytes(r));

    ASSERT_TRUE(SaveMacros(program, MACRO_FILE));
    EXPECT_EQ(files.Raw(MACRO_FILE, L"Macros", L"macroNum"), L"12");
    EXPECT_EQ(files.Raw(MACRO_FILE, L"Macros", L"11")->size(), 3192u);

    Program loaded;
    loaded.ports.files = &files;
    loaded.ports.ui = &ui;
    LoadMacros(loaded, MACRO_FILE);
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(loaded.macros.macroCount, 12);
    EXPECT_EQ(loaded.macros.currentMacro, 11);
    for (int i = 0; i < MAX_MACROS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EncodeMacroBytes(loaded.macros.macros[i]), before[i]);
    }
    const MacroEvent last = loaded.macros.macros[5].events[254];
    EXPECT_EQ(last.virtualKey, 0xF2);
    EXPECT_EQ(last.action, ACTION_UP);
    EXPECT_EQ(last.delayMs, 0xFFFF);
}

TEST_F(MacroStoreTest, VariationLivesBesideTheRecordAndAFileWithoutItPlaysWithout) {
    // A file as an older program wrote it, with values only a hand can write
    // for two of the keys it never had.
    SetCount(L"3");
    for (int i = 0; i < 3; ++i) SetRecord(i, ExampleRecord());
    files.SetRaw(MACRO_FILE, L"Macros", L"variation1", L"-5");
    files.SetRaw(MACRO_FILE, L"Macros", L"variation2", L"99999");
    LoadMacros(program, MACRO_FILE);
    ASSERT_EQ(program.macros.macroCount, 3);
    EXPECT_EQ(program.macros.macros[0].variationMs, 0);
    EXPECT_EQ(program.macros.macros[1].variationMs, 0);
    EXPECT_EQ(program.macros.macros[2].variationMs, 65535);
    EXPECT_EQ(EncodeMacroBytes(program.macros.macros[2]), EncodeMacroBytes(ExampleRecord())) << "not in the record";

    program.macros.macros[0].variationMs = 25;
    program.macros.macros[2].variationMs = 0;
    ASSERT_TRUE(SaveMacros(program, MACRO_FILE));
    EXPECT_EQ(files.Raw(MACRO_FILE, L"Macros", L"variation0"), L"25");
    EXPECT_EQ(files.Raw(MACRO_FILE, L"Macros", L"variation2"), L"0") << "taken away, it must not come back";
    Program loaded;
    loaded.ports.files = &files;
    LoadMacros(loaded, MACRO_FILE);
    EXPECT_EQ(loaded.macros.macros[0].variationMs, 25);
    EXPECT_EQ(loaded.macros.macros[2].variationMs, 0);
}

TEST_F(MacroStoreTest, MacroCountIsBoundedAndReadFromTwoCharacters) {
    const struct {
        const wchar_t* value;
        int count;
    } cases[] = {
        {L"12", 12}, {L"3", 3}, {L"0", 0}, {L"", 0},  {L"-3", 0}, {L"-", 0},
        {L"99", 12},  // more than the table holds: the first 12 records
        {L"100", 10}, {L"5x", 5}, {L"x5", 0}, {L"0003", 0},
    };
    for (int i = 0; i < 14; ++i) {
        MacroRecord r = ExampleRecord();
        r.SetName(L"m" + std::to_wstring(i));
        SetRecord(i, r);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "macroNum \"" << std::string(c.value, c.value + wcslen(c.value)) << "\"");
        SetCount(c.value);
        program.macros.currentMacro = 77;
        LoadMacros(program, MACRO_FILE);
        EXPECT_EQ(program.macros.macroCount, c.count);
        EXPECT_EQ(program.macros.currentMacro, c.count > 0 ? c.count - 1 : 0);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(program.macros.macros[i].Name(), L"m" + std::to_wstring(i));
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MacroStoreTest, MissingFileIsToldOnceAndLoadsAnEmptyTable) {
    program.macros.macroCount = 4;
    program.macros.currentMacro = 3;
    LoadMacros(program, L"C:\\KDX\\nowhere.dat");
    EXPECT_EQ(ui.messages, std::vector<std::wstring>{TEXT_FILE_MISSING});
    EXPECT_EQ(program.macros.macroCount, 0);
    EXPECT_EQ(program.macros.currentMacro, 0);

    // An existing file without the count is simply empty.
    ui.messages.clear();
    files.CreateEmpty(MACRO_FILE);
    program.macros.macroCount = 4;
    LoadMacros(program, MACRO_FILE);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(program.macros.macroCount, 0);
}

TEST_F(MacroStoreTest, HandEditedRecordsLoadWithoutLeavingTheRecord) {
    SetCount(L"3");
    // Record 0: cut after the repeat count; the rest reads as zeros.
    SetRecord(0, EncodeMacroDigits(EncodeMacroBytes(ExampleRecord())).substr(0, 129));
    // Record 1: a name of 20 letters with no terminating zero, 255 events,
    // digits past the record's end.
    MacroBytes bytes{};
    for (int i = 0; i < 40; i += 2) bytes[i] = static_cast<uint8_t>('a' + i / 2);
    bytes[43] = 255;
    bytes[44 + 4 * 254] = 'Z';
    SetRecord(1, EncodeMacroDigits(bytes) + L"099099099");
    // Record 2: letters everywhere.
    SetRecord(2, std::wstring(3192, L'q'));

    LoadMacros(program, MACRO_FILE);
    ASSERT_EQ(program.macros.macroCount, 3);
    const MacroRecord& cut = program.macros.macros[0];
    EXPECT_EQ(cut.Name(), L"ab");
    EXPECT_EQ(cut.repeatCount, 1);
    EXPECT_EQ(cut.eventCount, 0);
    EXPECT_EQ(cut.events[0].virtualKey, 0);

    const MacroRecord& full = program.macros.macros[1];
    EXPECT_EQ(full.Name(), L"abcdefghijklmnopqrst");
    EXPECT_EQ(full.eventCount, 255);
    EXPECT_EQ(full.events[254].virtualKey, 'Z');
    EXPECT_EQ(EncodeMacroBytes(full), bytes);

    EXPECT_EQ(EncodeMacroBytes(program.macros.macros[2]), MacroBytes{});
}

TEST_F(MacroStoreTest, SavingFewerMacrosLeavesOldKeysThatAreNeverRead) {
    program.macros.macroCount = 5;
    for (int i = 0; i < 5; ++i) program.macros.macros[i].SetName(L"old" + std::to_wstring(i));
    ASSERT_TRUE(SaveMacros(program, MACRO_FILE));
    program.macros.macroCount = 3;
    for (int i = 0; i < 3; ++i) program.macros.macros[i].SetName(L"new" + std::to_wstring(i));
    ASSERT_TRUE(SaveMacros(program, MACRO_FILE));

    EXPECT_EQ(files.Keys(MACRO_FILE, L"Macros"),
              (std::vector<std::wstring>{L"macroNum", L"0", L"variation0", L"1", L"variation1", L"2", L"variation2", L"3",
                                         L"variation3", L"4", L"variation4"}));
    Program loaded;
    loaded.ports.files = &files;
    LoadMacros(loaded, MACRO_FILE);
    ASSERT_EQ(loaded.macros.macroCount, 3);
    EXPECT_EQ(loaded.macros.macros[2].Name(), L"new2");
}

TEST_F(MacroStoreTest, RefusedSaveAndExportTellTheUserOncePerEpisode) {
    program.macros.macroCount = 2;
    files.RefuseWrites(MACRO_FILE);
    EXPECT_FALSE(SaveMacros(program, MACRO_FILE));
    EXPECT_FALSE(files.Exists(MACRO_FILE));
    EXPECT_EQ(ui.messages, std::vector<std::wstring>{SaveFailedText(MACRO_FILE)});

    ui.answer = MACRO_FILE;
    ExportMacros(program);
    EXPECT_EQ(ui.messages.size(), 1u) << "the same file's episode goes on";
}

TEST_F(MacroStoreTest, ExportWritesTheChosenFile) {
    program.macros.macroCount = 1;
    program.macros.macros[0] = ExampleRecord();
    ExportMacros(program);  // cancelled
    EXPECT_EQ(files.WriteCount(), 0);

    ui.answer = L"D:\\out.dat";
    ExportMacros(program);
    ASSERT_EQ(ui.saveRequests.size(), 2u);
    const FileDialogRequest& request = ui.saveRequests.back();
    EXPECT_EQ(request.filter, L"All Files(*.dat)|*.dat||");
    EXPECT_EQ(request.defaultExtension, L"dat");
    EXPECT_EQ(request.initialFolder, L"C:\\KDX");
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(files.Raw(L"D:\\out.dat", L"Macros", L"0"), EncodeMacroDigits(EncodeMacroBytes(ExampleRecord())));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MacroStoreTest, ImportLoadsThenRefillsTheListThenRepaints) {
    SetCount(L"1");
    SetRecord(0, ExampleRecord());
    program.hooks.refillMacroList = [this] {
        ui.events.push_back(L"refill " + std::to_wstring(program.macros.macroCount));
    };
    ImportMacros(program);  // cancelled: nothing happens
    EXPECT_TRUE(ui.events.empty());
    EXPECT_EQ(program.macros.macroCount, 0);

    ui.answer = MACRO_FILE;
    ImportMacros(program);
    ASSERT_EQ(ui.openRequests.size(), 2u);
    const FileDialogRequest& request = ui.openRequests.back();
    EXPECT_EQ(request.filter, L"All Files(*.dat)|*.dat||");
    EXPECT_EQ(request.initialFolder, L"C:\\KDX");
    EXPECT_FALSE(request.confirmOverwrite);
    EXPECT_EQ(ui.events, (std::vector<std::wstring>{L"refill 1", L"repaint"}));
    EXPECT_EQ(program.macros.macros[0].Name(), L"ab");
    EXPECT_EQ(files.WriteCount(), 0);  // nothing is saved
}

// The listener reads the table while the window loads or saves it.
TEST_F(MacroStoreTest, LoadAndSaveShareTheTableOnlyUnderTheLock) {
    std::mt19937 random(99);
    program.macros.macroCount = MAX_MACROS;
    for (MacroRecord& r : program.macros.macros) r = NoiseRecord(random);
    ASSERT_TRUE(SaveMacros(program, MACRO_FILE));

    std::atomic<bool> done{false};
    std::thread listener([&] {
        int seen = 0;
        while (!done) {
            std::lock_guard<std::recursive_mutex> guard(program.lock);
            const int n = program.macros.macroCount;
            if (n > 0) seen += program.macros.macros[n - 1].events[254].virtualKey;
            program.macros.macros[0].repeatCount = static_cast<uint16_t>(seen);
        }
    });
    for (int round = 0; round < 20; ++round) {
        LoadMacros(program, MACRO_FILE);
        SaveMacros(program, L"C:\\KDX\\copy.dat");
    }
    done = true;
    listener.join();
    EXPECT_EQ(program.macros.macroCount, MAX_MACROS);
}

TEST(MacroRecordTest, NameKeepsNineteenUnitsAndItsTerminator) {
    MacroRecord r;
    r.name.fill(0xFFFF);
    r.SetName(L"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(r.Name(), L"abcdefghijklmnopqrs");
    EXPECT_EQ(r.name[19], 0);
    r.SetName(L"\U0001F600x");  // one pair of UTF-16 units, whatever wchar_t is
    EXPECT_EQ(r.name[0], 0xD83D);
    EXPECT_EQ(r.name[1], 0xDE00);
    EXPECT_EQ(r.Name(), L"\U0001F600x");
}

}  // namespace
}  // namespace kdx
