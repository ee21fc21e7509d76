// Shared profiles and backups as files: what is written reads back as it
// was; a fault is refused with its line or section and nothing of the file
// is taken; what this version does not know is left out and listed; the
// handed-over path of a second start is checked before it is used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/share/handover.h"
#include "app/share/settings_file.h"
#include "base/utf8.h"
#include "macro/macro_digits.h"

namespace kdx {
namespace {

// Every macro made here repeats three times. The events go in through eventCount++, so the count
// always matches the number of events given, and the slots after them keep what a fresh
// MacroRecord holds.
MacroRecord Macro(const std::wstring& name, std::initializer_list<MacroEvent> events, uint16_t variation = 0) {
    MacroRecord r;
    r.SetName(name);
    r.repeatMode = REPEAT_TIMES;
    r.repeatCount = 3;
    for (const MacroEvent& e : events) r.events[r.eventCount++] = e;
    r.variationMs = variation;
    return r;
}

// The fault cases further down search the text made from these values, such as K3=41,
// variation0=15 and macroNum=2, so a change here must be carried into them. keyFunction counts
// from 0: index 2 is K3, whose code 41 plays macro 0, and index 5 is K6, whose code 42 plays macro
// 1.
ShareFile SampleShare() {
    ShareFile file;
    file.header.fromProfile = 2;
    file.profile = FactoryProfile1();
    file.profile.keyFunction[2] = 41;
    file.profile.keyFunction[5] = 42;
    file.profile.dpiSet[3] = 200;  // a byte the store holds, if no DPI code
    // The second name is not ASCII, so the round trip also covers the encoding of names. Its
    // variation stays at the default 0, while the first macro has 15.
    file.macros = {Macro(L"Copy line", {{0x24, 1, 30}, {0x24, 2, 0}}, 15), Macro(L"\u30b3\u30d4\u30fc", {{0x41, 1, 5}})};
    // Bytes past the events travel too: the record is the file's, whole.
    file.macros[1].events[254] = {0xF2, 2, 65535};
    return file;
}

// Takes values from the ends of their ranges where it can, because those are the first to be lost
// by a reader that is too strict or a field that is too narrow.
BackupFile SampleBackup() {
    BackupFile file;
    file.header.date = L"2026-11-02 14:03";
    file.currentProfile = 3;
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        file.profiles[i] = FactoryProfile1();
        // 9999 is the highest number a profile key may hold and -999 the lowest. Subtracting i
        // gives 9999, 9998 and so on, so two profiles read back in each other's place would not
        // compare equal.
        file.profiles[i].keyFunction[7] = 9999 - i;
        file.profiles[i].dpiLevel = -999;
    }
    // There is one set of factory values fewer than there are profiles. Each gets its own LED
    // value, so that sections in the wrong order show up.
    for (int i = 0; i < PROFILE_COUNT - 1; ++i) file.factory[i].ledStatus = static_cast<uint8_t>(i);
    file.appProfiles.enabled = true;
    file.appProfiles.defaultProfile = 4;
    // The second program path has a comma of its own. A rule is written as profile, comma,
    // program, as in Rule1=2,game.exe, so only the first comma may divide it; cutting at a later
    // one would break the path at a,b.
    file.appProfiles.rules = {{2, L"game.exe"}, {5, L"C:\\\u30b2\u30fc\u30e0\\a,b\\shooter.exe"}};
    file.recording = {RECORD_DELAYS_FIXED, 65535, true};
    file.macros = SampleShare().macros;
    return file;
}

// The sizes are compared with ASSERT because the loop indexes b by the length of a. That ends this
// helper only, and the calling test goes on. Comparing encoded bytes covers the event slots past
// eventCount as well; the variation has a key of its own in the file and is compared separately.
void ExpectSameMacros(const std::vector<MacroRecord>& a, const std::vector<MacroRecord>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(EncodeMacroBytes(a[i]), EncodeMacroBytes(b[i])) << i;
        EXPECT_EQ(a[i].variationMs, b[i].variationMs) << i;
    }
}

TEST(SettingsFileTest, WhatIsWrittenReadsBackAsItWas) {
    const ShareFile share = SampleShare();
    const std::string shareBytes = FormatShareFile(share);
    const SettingsFileRead<ShareFile> s = ReadShareFile(shareBytes);
    // ASSERT, since the lines after it dereference the file; on a refusal the reader's own problem
    // text is printed.
    ASSERT_TRUE(s.file) << ToUtf8(s.problem);
    EXPECT_EQ(s.file->profile, share.profile);
    EXPECT_EQ(s.file->header.fromProfile, 2);
    EXPECT_FALSE(s.file->header.newer);
    EXPECT_TRUE(s.file->skipped.empty());
    ExpectSameMacros(s.file->macros, share.macros);
    // Writing the read file again must give the same bytes. This catches a difference in anything
    // written that the comparisons above do not name.
    EXPECT_EQ(FormatShareFile(*s.file), shareBytes);
    // The profile's section is the exported profile file's, key for key.
    EXPECT_NE(shareBytes.find("\r\n[Config7]\r\nK1=1\r\nK2=2\r\nK3=41\r\n"), std::string::npos);
    EXPECT_EQ(KindOfSettingsFile(shareBytes), SettingsFileKind::Share);

    const BackupFile backup = SampleBackup();
    const std::string backupBytes = FormatBackupFile(backup);
    const SettingsFileRead<BackupFile> b = ReadBackupFile(backupBytes);
    ASSERT_TRUE(b.file) << ToUtf8(b.problem);
    EXPECT_EQ(b.file->currentProfile, 3);
    for (int i = 0; i < PROFILE_COUNT; ++i) EXPECT_EQ(b.file->profiles[i], backup.profiles[i]);
    for (int i = 0; i < PROFILE_COUNT - 1; ++i) EXPECT_EQ(b.file->factory[i], backup.factory[i]);
    EXPECT_TRUE(b.file->appProfiles.enabled);
    EXPECT_EQ(b.file->appProfiles.defaultProfile, 4);
    EXPECT_EQ(b.file->appProfiles.rules, backup.appProfiles.rules);
    EXPECT_EQ(b.file->recording, backup.recording);
    EXPECT_EQ(b.file->header.date, backup.header.date);
    ExpectSameMacros(b.file->macros, backup.macros);
    EXPECT_EQ(FormatBackupFile(*b.file), backupBytes);
    EXPECT_EQ(KindOfSettingsFile(backupBytes), SettingsFileKind::Backup);

    // Notepad's "Unicode" and UTF-8 with its mark read the same.
    std::string utf16 = "\xFF\xFE";
    const std::wstring wide = FromUtf8(backupBytes).value();
    // Low byte first, as the FF FE mark announces: K (0x4B) becomes 4B 00, and 0x30B2 from the
    // rule's path becomes B2 30. A Windows wchar_t is already one UTF-16 unit, so surrogate pairs
    // need no extra step.
    for (wchar_t c : wide) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    ASSERT_TRUE(ReadBackupFile(utf16).file);
    EXPECT_EQ(ReadBackupFile(utf16).file->appProfiles.rules, backup.appProfiles.rules);
    ASSERT_TRUE(ReadShareFile("\xEF\xBB\xBF" + shareBytes).file);
}

// The share file's text with one line replaced (or added after it when
// `add`), for the faults below.
std::string Edited(const std::string& text, const std::string& line, const std::string& with, bool add = false) {
    // The line end is part of the search, so K1=1 cannot match the start of K1=12. The start is
    // not anchored: the first place where the text ends a line is taken.
    const size_t at = text.find(line + "\r\n");
    EXPECT_NE(at, std::string::npos) << line;
    // The 2 steps over the line's own CR LF, so the new text becomes a whole line directly below
    // and stays in the same section.
    if (add) return text.substr(0, at + line.size() + 2) + with + "\r\n" + text.substr(at + line.size() + 2);
    return text.substr(0, at) + with + text.substr(at + line.size());
}

TEST(SettingsFileTest, AFaultIsNamedByItsLineOrSection) {
    const std::string good = FormatShareFile(SampleShare());
    std::string record0;
    {
        // The leading line break keeps the search from stopping inside variation0= or another key
        // that ends in 0. The 4 skips the break and the "0=", leaving just the digits.
        const size_t at = good.find("\r\n0=") + 4;
        record0 = good.substr(at, good.find("\r\n", at) - at);
    }
    // Lines count from 1, so the line number is one more than the line feeds before K3. The keys
    // stand one per line in order, which puts K6 at k3 + 3.
    const int k3 = [&] {
        int line = 1;
        for (size_t i = 0; i < good.find("K3=41"); ++i) line += good[i] == '\n';
        return line;
    }();
    // Each row damages one thing in a good file, so the problem reported can only come from that.
    // A record is 3192 digits, three to a byte: substr(3) drops exactly one byte and leaves 3189,
    // and putting 256 in front restores the length with a value no byte can hold. The row with the
    // missing macro needs two edits, lowering macroNum and removing record 1; otherwise the count
    // and the records would disagree before K6=42 is looked at.
    const struct {
        const char* name;
        std::string text;
        std::string problem;
    } cases[] = {
        {"garbage line", Edited(good, "K2=2", "K2 2"), "is not a section, a key or a comment"},
        {"not UTF-8", Edited(good, "K2=2", "K2=\xC0\xAF"), "is not UTF-8 text"},
        {"section twice", Edited(good, "[Macros]", "[Config7]"), "section [Config7] appears twice"},
        {"key twice", Edited(good, "K2=2", "K1=2"), "K1 appears twice in [Config7]"},
        {"key before any section", "K1=1\r\n" + good, "line 1: a key before the first section"},
        {"no header", good.substr(good.find("[Config7]")), "no [KDX_Lumo] section"},
        {"a backup's header", Edited(good, "File=profile", "File=backup"), "a backup file, not a profile file"},
        {"no version", Edited(good, "Version=1.0.0", "; none"), "has no Version"},
        {"bad version", Edited(good, "Version=1.0.0", "Version=one"), "Version=one is not a version number"},
        {"no profile", Edited(good, "[Config7]", "[Config8]"), "no [Config7] section"},
        {"missing key", Edited(good, "LED_STATUS=0", "; none"), "[Config7] has no LED_STATUS"},
        {"not a number", Edited(good, "K3=41", "K3=41x"), "line " + std::to_string(k3) + ": K3=41x is not a number"},
        {"beyond what the store reads", Edited(good, "K1=1", "K1=12345"), "K1=12345 is not a number from -999 to 9999"},
        {"a flag of 2", Edited(good, "DPI_SET_EN1=1", "DPI_SET_EN1=2"), "is not a number from 0 to 1"},
        {"thirteen macros", Edited(good, "macroNum=2", "macroNum=13"), "macroNum=13 is not a number from 0 to 12"},
        {"record missing", Edited(good, "macroNum=2", "macroNum=3"), "[Macros] has no 2"},
        {"record short", Edited(good, "0=" + record0, "0=" + record0.substr(3)), "macro 0 is not a record of 3192 digits"},
        {"record byte 256", Edited(good, "0=" + record0, "0=256" + record0.substr(3)), "macro 0 is not a record"},
        {"variation too big", Edited(good, "variation0=15", "variation0=65536"), "variation0=65536 is not a number"},
        {"a button plays a macro the file has not",
         Edited(Edited(good, "macroNum=2", "macroNum=1"), "1=" + good.substr(good.find("\r\n1=") + 4, 3192), "; gone"),
         "line " + std::to_string(k3 + 3) + ": K6=42 plays macro 1, which the file does not hold"},
        {"too large", good + std::string(SETTINGS_FILE_MAX_BYTES, ';'), "larger than 1024 KB"},
    };
    // The expected text may stand anywhere in the problem, so rows give only the part that matters
    // to them. EXPECT lets the remaining rows run after one fails.
    for (const auto& c : cases) {
        const SettingsFileRead<ShareFile> read = ReadShareFile(c.text);
        EXPECT_FALSE(read.file) << c.name;
        EXPECT_NE(ToUtf8(read.problem).find(c.problem), std::string::npos) << c.name << ": " << ToUtf8(read.problem);
    }

    const std::string backup = FormatBackupFile(SampleBackup());
    // Renaming a section both removes a required one and adds an unknown one; the problem must
    // name the one that is missing. Profile 5 is accepted in the sample's second rule, so 6 is the
    // first number too high.
    const struct {
        const char* name;
        std::string text;
        std::string problem;
    } backupCases[] = {
        {"no factory section", Edited(backup, "[CfgReset4]", "[CfgReset9]"), "no [CfgReset4] section"},
        {"no rules section", Edited(backup, "[AppProfiles]", "[Other]"), "no [AppProfiles] section"},
        {"a rule without a program", Edited(backup, "Rule1=2,game.exe", "Rule1=2,"), ": Rule1 is not a rule"},
        {"a rule for profile 6", Edited(backup, "Rule1=2,game.exe", "Rule1=6,game.exe"), ": Rule1 is not a rule"},
        {"delays of 3", Edited(backup, "Delays=1", "Delays=3"), "Delays=3 is not a number from 0 to 2"},
        {"a shared profile", FormatShareFile(SampleShare()), "a profile file, not a backup file"},
    };
    for (const auto& c : backupCases) {
        const SettingsFileRead<BackupFile> read = ReadBackupFile(c.text);
        EXPECT_FALSE(read.file) << c.name;
        EXPECT_NE(ToUtf8(read.problem).find(c.problem), std::string::npos) << c.name << ": " << ToUtf8(read.problem);
    }
}

TEST(SettingsFileTest, WhatThisVersionDoesNotKnowIsLeftOutAndListed) {
    std::string text = FormatShareFile(SampleShare());
    text = Edited(text, "Version=1.0.0", "Version=3.1.4");
    // Added below LED_STATUS, the key lands inside [Config7], among keys that are known.
    text = Edited(text, "LED_STATUS=0", "K9=17", true);
    text += "\r\n[Lighting]\r\nWave=1\r\n";
    const SettingsFileRead<ShareFile> read = ReadShareFile(text);
    ASSERT_TRUE(read.file) << ToUtf8(read.problem);
    EXPECT_TRUE(read.file->header.newer);
    // The list follows the order of the file. An unknown section is listed once by its name,
    // without its keys, so Wave does not appear.
    EXPECT_EQ(read.file->skipped, (std::vector<std::wstring>{L"K9 in [Config7]", L"[Lighting]"}));
    EXPECT_EQ(read.file->profile, SampleShare().profile);
    EXPECT_EQ(SkippedList(read.file->skipped, BuiltInEnglish()), L"K9 in [Config7], [Lighting]");

    // The same version is not newer, and a version may have fewer parts than the three of 1.0.0.
    EXPECT_FALSE(IsNewerVersion(L"1.0.0"));
    EXPECT_FALSE(IsNewerVersion(L"0.9"));
    EXPECT_TRUE(IsNewerVersion(L"1.0.1"));
    EXPECT_TRUE(IsNewerVersion(L"1.10"));
}

TEST(SettingsFileTest, KindGoesByTheHeaderAlone) {
    EXPECT_EQ(KindOfSettingsFile("[Config7]\r\nK1=1\r\n"), SettingsFileKind::NotOurs);
    EXPECT_EQ(KindOfSettingsFile(""), SettingsFileKind::NotOurs);
    // Section, key and value match in any letter case, with spaces around the equals sign and with
    // bare line feeds.
    EXPECT_EQ(KindOfSettingsFile("[kdx_lumo]\nfile = Backup\n"), SettingsFileKind::Backup);
    // Our header with a kind that is not known is told apart from a file without the header. In
    // the next case File stands under [Other], where it does not count.
    EXPECT_EQ(KindOfSettingsFile("[KDX_Lumo]\nFile=skin\n"), SettingsFileKind::UnknownOurs);
    EXPECT_EQ(KindOfSettingsFile("[KDX_Lumo]\n[Other]\nFile=profile\n"), SettingsFileKind::UnknownOurs);
    // A damaged body does not hide what the file is: it is refused as one.
    EXPECT_EQ(KindOfSettingsFile("[KDX_Lumo]\r\nFile=profile\r\n\xFF garbage\r\n"), SettingsFileKind::Share);
}

TEST(HandoverTest, OnlyAWholePathIsTaken) {
    const std::wstring path = L"C:\\Users\\J\u00f6rg\\\U0001F3AE.kdxprofile";
    const std::vector<uint16_t> units = HandoverUnits(path);
    // The length is passed in bytes, two for each unit. The units end in a zero, which the path
    // read back does not include.
    EXPECT_EQ(PathFromHandover(units.data(), units.size() * 2), path);
    EXPECT_EQ(PathFromHandover(units.data(), (units.size() - 1) * 2), path) << "without its zero";

    const auto of = [](std::vector<uint16_t> u) { return PathFromHandover(u.data(), u.size() * 2); };
    EXPECT_FALSE(of({}));
    EXPECT_FALSE(of({0}));
    EXPECT_FALSE(of({'a', 0, 'b', 0})) << "a zero inside";
    EXPECT_FALSE(of({'a', '\n', 'b'}));
    // The game pad sign in the path above, U+1F3AE, is the pair D83C DFAE. Here each half comes
    // without its partner: first the high one at the end, then the low one at the start.
    EXPECT_FALSE(of({'a', 0xD83C})) << "half a pair";
    EXPECT_FALSE(of({0xDFAE, 'a'}));
    // Three bytes are one unit and a half, so the length is refused although the data is good.
    EXPECT_FALSE(PathFromHandover(units.data(), 3)) << "an odd length";
    EXPECT_FALSE(PathFromHandover(nullptr, 4));
    // The limit itself is still accepted and one unit more is not. The accepted text also shows
    // that a closing zero is not required.
    EXPECT_FALSE(of(std::vector<uint16_t>(HANDOVER_MAX_UNITS + 1, 'a')));
    EXPECT_TRUE(of(std::vector<uint16_t>(HANDOVER_MAX_UNITS, 'a')));
}

}  // namespace
}  // namespace kdx
