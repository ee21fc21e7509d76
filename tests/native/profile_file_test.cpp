/*
 * Pins how PortableProfileFile reads and edits INI files on a POSIX system, down to the exact
 * bytes, and how ReadDecimalPrefix turns text into a number. The read and write cases are tables:
 * each puts raw bytes in a folder of its own, calls the tested class, and compares the returned
 * text or the whole file afterwards. Separate tests cover refused saves, symbolic links and file
 * modes, and two threads writing through one object. The helpers go around the tested class, so
 * that a mistake in it cannot hide itself.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "config/decimal.h"
#include "config/profile_file.h"

namespace kdx {
namespace {

namespace fs = std::filesystem;

// Returns an existing, empty folder. The process id keeps test runs going on at the same time
// apart. Emptying matters even within one run: blanks_inside_brackets names both a read case and a
// write case, so the two share a folder.
fs::path FreshFolder(const std::string& name) {
    const char* base = std::getenv("KDX_TEST_TMP");
    fs::path folder = fs::path(base ? base : fs::temp_directory_path().string()) /
                      ("profile_file_" + std::to_string(getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Binary mode keeps the line ends as given. The temporary stream is closed at the end of the
// statement, so the bytes are written out before the tested code opens the file.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives nullopt and an empty one gives an empty string, so a
// comparison tells a missing file from an empty one.
std::optional<std::string> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::wstring W(const fs::path& path) { return path.wstring(); }

// Puts the byte-order mark FF FE first, then each unit low byte first: U+4E2D becomes 2D 4E.
// Characters beyond U+FFFF are already two units in a u16string and need no extra step.
std::string Utf16Le(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// ---------------------------------------------------------------- reading

struct ReadCase {
    // Also the folder's name and the suffix of the test's name, so it must be unique within its
    // table and use only letters, digits and underscores.
    const char* name;
    std::string bytes;
    const wchar_t* section;
    const wchar_t* key;
    // Counts the terminating null as the Windows call does, so at most bufferSize - 1 characters
    // come back: with 5, "123456" reads as "1234". Sizes 1 and 0 both leave room for nothing.
    size_t bufferSize;
    std::wstring expected;
};

class ProfileFileReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileFileReadTest, ReadsAsTheProfileApi) {
    const ReadCase& c = GetParam();
    const fs::path file = FreshFolder(c.name) / "test.ini";
    WriteBytes(file, c.bytes);
    PortableProfileFile files;
    EXPECT_EQ(files.Read(W(file), c.section, c.key, c.bufferSize), c.expected);
}

const std::string kProfile = "[Init]\r\nCurConfig=3\r\n[Config1]\r\nK1=12\r\nK2=123456\r\n";

// Order matters in several cases. Quotes come off before the cut, so "123456" in quotes with size
// 5 gives 1234 and not a stray quote with three digits. The search stays in the first section
// whose name matches, even when a later one of the same name holds the key. A header's name runs
// to the last bracket, so [C]] is section "C]". The null case passes its length, 11, because a
// string built from the bare literal would end at the null byte.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileFileReadTest,
    ::testing::Values(
        ReadCase{"plain", kProfile, L"Init", L"CurConfig", 5, L"3"},
        ReadCase{"names_ignore_case", kProfile, L"cOnFiG1", L"k1", 5, L"12"},
        ReadCase{"cut_at_size_minus_one", kProfile, L"Config1", L"K2", 5, L"1234"},
        ReadCase{"size_one_is_empty", kProfile, L"Config1", L"K2", 1, L""},
        ReadCase{"size_zero_is_empty", kProfile, L"Config1", L"K2", 0, L""},
        ReadCase{"missing_key", kProfile, L"Config1", L"K3", 5, L""},
        ReadCase{"missing_section", kProfile, L"Config0", L"K1", 5, L""},
        ReadCase{"blanks_around", "[Config1]\n \t K1 \t=\t 7 5 \t\n", L"Config1", L"K1", 10, L"7 5"},
        ReadCase{"no_equals_is_empty", "[Config1]\nK1\n", L"Config1", L"K1", 5, L""},
        ReadCase{"first_duplicate_key_wins", "[Config1]\nK1=1\nk1=2\n", L"Config1", L"K1", 5, L"1"},
        ReadCase{"only_first_section_searched", "[Config1]\nK1=1\n[CONFIG1]\nK2=2\n", L"Config1", L"K2", 5, L""},
        ReadCase{"matching_quotes_dropped", "[Q]\na=\"12\"\n", L"Q", L"a", 5, L"12"},
        ReadCase{"single_quotes_dropped", "[Q]\na='12'\n", L"Q", L"a", 5, L"12"},
        ReadCase{"quotes_then_cut", "[Q]\na=\"123456\"\n", L"Q", L"a", 5, L"1234"},
        ReadCase{"unmatched_quotes_kept", "[Q]\na='12\"\n", L"Q", L"a", 10, L"'12\""},
        ReadCase{"lone_quote_kept", "[Q]\na=\"\n", L"Q", L"a", 10, L"\""},
        ReadCase{"comment_is_not_the_key", "[C]\n;K1=5\nK1=6\n", L"C", L"K1", 5, L"6"},
        ReadCase{"cr_only_line_ends", "[C]\rK1=4\rK2=5", L"C", L"K2", 5, L"5"},
        ReadCase{"no_final_newline", "[C]\r\nK1=77", L"C", L"K1", 5, L"77"},
        ReadCase{"nul_ends_the_value", std::string("[C]\nK1=5\0" "9\n", 11), L"C", L"K1", 5, L"5"},
        ReadCase{"utf16_with_bom", Utf16Le(u"[Config1]\r\nK1=\u4e2d12\r\n"), L"Config1", L"K1", 5, L"\u4e2d12"},
        ReadCase{"utf16_astral", Utf16Le(u"[C]\r\nK=\U0001F600\r\n"), L"C", L"K", 5, L"\U0001F600"},
        // As on Windows, a UTF-8 byte-order mark hides the first header.
        ReadCase{"utf8_bom_hides_first_section", "\xEF\xBB\xBF[C]\nK1=5\n", L"C", L"K1", 5, L""},
        ReadCase{"latin1_bytes", "[C]\nK=\xE9\n", L"C", L"K", 5, L"\u00e9"},
        ReadCase{"blanks_inside_brackets", "[ EDIT ]\n[\tConfig1 ]\nK1=5\n", L"Config1", L"K1", 5, L"5"},
        ReadCase{"blanks_inside_brackets_first", "[ EDIT ]\nK=1\n", L"EDIT", L"K", 5, L"1"},
        ReadCase{"hostile_brackets", "[[[]]]\n]\n[\n=\n==\n[C]]\nK=1\n", L"C]", L"K", 5, L"1"}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

// A missing file reads like a missing key, as empty text, so Exists and IsReadable are what tell
// them apart. A folder must not count as a readable file.
TEST(ProfileFileReadTest, MissingFileOrFolderReadsEmpty) {
    const fs::path folder = FreshFolder("missing");
    PortableProfileFile files;
    EXPECT_EQ(files.Read(W(folder / "none.ini"), L"Init", L"CurConfig", 5), L"");
    EXPECT_EQ(files.Read(W(folder / "no" / "none.ini"), L"Init", L"CurConfig", 5), L"");
    EXPECT_FALSE(files.Exists(W(folder / "none.ini")));
    EXPECT_FALSE(files.IsReadable(W(folder / "none.ini")));
    EXPECT_FALSE(files.IsReadable(W(folder)));
}

// On POSIX a backslash is an ordinary character in a file name, so Read has to turn it into a
// separator to find this file.
TEST(ProfileFileReadTest, BackslashesAreFolders) {
    const fs::path folder = FreshFolder("backslash");
    fs::create_directories(folder / "skins");
    WriteBytes(folder / "skins" / "a.ini", "[S]\nK=4\n");
    PortableProfileFile files;
    EXPECT_EQ(files.Read(W(folder) + L"\\skins\\a.ini", L"S", L"K", 5), L"4");
}

// ---------------------------------------------------------------- writing

struct Put {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
};

struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    std::vector<Put> writes;
    // The whole file byte for byte, including line ends and any byte-order mark.
    std::string after;
};

class ProfileFileWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileFileWriteTest, EditsOnlyWhatIsWritten) {
    const WriteCase& c = GetParam();
    const fs::path folder = FreshFolder(c.name);
    const fs::path file = folder / "test.ini";
    if (c.before) WriteBytes(file, *c.before);
    PortableProfileFile files;
    // The writes are made one by one, so each starts from the file the one before it left. The
    // first refusal ends the test.
    for (const Put& p : c.writes) ASSERT_TRUE(files.Write(W(file), p.section, p.key, p.value)) << p.key;
    EXPECT_EQ(ReadBytes(file), c.after);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // The same writes as one batch leave the same bytes.
    const fs::path batch = folder / "batch.ini";
    // The second file is made only after the folder's entries were counted, since it would be
    // counted too.
    if (c.before) WriteBytes(batch, *c.before);
    std::vector<ProfileWrite> writes;
    for (const Put& p : c.writes) writes.push_back({p.section, p.key, p.value});
    // Only a refusal is ruled out, because a batch may have nothing to change, as in
    // same_value_untouched. The result must match the separate writes even where a later write
    // undoes an earlier one: the file that was UTF-16 in between stays UTF-16.
    ASSERT_NE(files.WriteMany(W(batch), writes), SaveOutcome::Refused);
    EXPECT_EQ(ReadBytes(batch), ReadBytes(file)) << "batch";
}

// Holds what an edit must leave alone: comments, blanks around a key, a line that is no setting,
// and doubled empty lines. It uses bare \n line ends and has no newline after its last line, so an
// addition at the end must first supply one.
const std::string kMessy =
    "; settings\n"
    "[Init]\n"
    "  CurConfig = 2   \n"
    "\n"
    "[Config1]\n"
    "K1 = 5\n"
    "; keep me\n"
    "weird line\n"
    "\n"
    "\n"
    "[Config2]\n"
    "K1=1";

// A replaced line is written as key=value without blanks, but with the key spelled as in the file:
// writing curconfig gives CurConfig=4. A new key goes after the last line of its section that is
// not empty, so K2 lands below "weird line" and above the two empty lines. Added lines follow the
// file's own line ends, and a new or empty file gets \r\n. When the value is already the same,
// even its blanks stay.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileFileWriteTest,
    ::testing::Values(
        WriteCase{"creates_file", std::nullopt, {{L"Config1", L"K1", L"1"}, {L"Init", L"CurConfig", L"1"}},
                  "[Config1]\r\nK1=1\r\n[Init]\r\nCurConfig=1\r\n"},
        WriteCase{"empty_file", std::string(), {{L"S", L"K", L"1"}}, "[S]\r\nK=1\r\n"},
        WriteCase{"replaces_in_place", kMessy, {{L"init", L"curconfig", L"4"}},
                  "; settings\n[Init]\nCurConfig=4\n\n[Config1]\nK1 = 5\n; keep me\nweird line\n\n\n[Config2]\nK1=1"},
        WriteCase{"new_key_after_last_line_of_section", kMessy, {{L"Config1", L"K2", L"7"}},
                  "; settings\n[Init]\n  CurConfig = 2   \n\n[Config1]\nK1 = 5\n; keep me\nweird line\nK2=7\n\n\n"
                  "[Config2]\nK1=1"},
        WriteCase{"new_key_in_last_section_without_newline", kMessy, {{L"Config2", L"K2", L"3"}},
                  "; settings\n[Init]\n  CurConfig = 2   \n\n[Config1]\nK1 = 5\n; keep me\nweird line\n\n\n"
                  "[Config2]\nK1=1\nK2=3\n"},
        WriteCase{"new_section_at_end", kMessy, {{L"Config6", L"K1", L"9"}},
                  kMessy + "\n[Config6]\nK1=9\n"},
        WriteCase{"line_without_equals_gets_value", "[C]\nK1\n", {{L"C", L"K1", L"2"}}, "[C]\nK1=2\n"},
        WriteCase{"first_duplicate_replaced", "[C]\r\nK1=1\r\nK1=2\r\n", {{L"C", L"K1", L"3"}},
                  "[C]\r\nK1=3\r\nK1=2\r\n"},
        WriteCase{"same_value_untouched", "[C]\n  K1 =  5 \n", {{L"C", L"K1", L"5"}}, "[C]\n  K1 =  5 \n"},
        WriteCase{"quoted_value_replaced", "[C]\nK1=\"5\"\n", {{L"C", L"K1", L"6"}}, "[C]\nK1=6\n"},
        WriteCase{"empty_section_gets_key", "[A]\r\n[B]\r\nK=1\r\n", {{L"A", L"K", L"2"}}, "[A]\r\nK=2\r\n[B]\r\nK=1\r\n"},
        WriteCase{"utf16_stays_utf16", Utf16Le(u"[C]\r\nName=\u4e2d\U0001F600\r\n"),
                  {{L"C", L"K1", L"1"}, {L"D", L"K", L"\u00e9"}},
                  Utf16Le(u"[C]\r\nName=\u4e2d\U0001F600\r\nK1=1\r\n[D]\r\nK=\u00e9\r\n")},
        WriteCase{"latin1_bytes_survive", "[C]\nName=\xE9\xFF\n", {{L"C", L"K", L"1"}},
                  "[C]\nName=\xE9\xFF\nK=1\n"},
        // Text the file's code page cannot hold: the file turns UTF-16, with
        // everything it held, rather than saving '?'.
        WriteCase{"unheld_text_turns_the_file_utf16", "[C]\nName=\xE9\xFF\n",
                  {{L"C", L"K", L"1"}, {L"AppProfiles", L"Rule1", L"2,C:\\\u30b2\u30fc\u30e0\\shooter.exe"}},
                  Utf16Le(u"[C]\nName=\u00e9\u00ff\nK=1\n[AppProfiles]\nRule1=2,C:\\\u30b2\u30fc\u30e0\\shooter.exe\n")},
        // Once a write has turned the file UTF-16 it stays so, even when a
        // later write takes the text back out.
        WriteCase{"utf16_stays_after_the_unheld_text_goes", "[C]\nK=1\n",
                  {{L"C", L"Name", L"\u4e2d"}, {L"C", L"Name", L"x"}}, Utf16Le(u"[C]\nK=1\nName=x\n")},
        WriteCase{"new_file_of_unheld_text_is_utf16", std::nullopt, {{L"S", L"K", L"\u4e2d"}},
                  Utf16Le(u"[S]\r\nK=\u4e2d\r\n")},
        WriteCase{"blanks_inside_brackets", "[ EDIT ]\r\nK=1\r\n", {{L"Edit", L"K2", L"2"}, {L"EDIT", L"K", L"3"}},
                  "[ EDIT ]\r\nK=3\r\nK2=2\r\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& p) { return std::string(p.param.name); });

// Write does not create folders; it reports the failure by returning false.
TEST(ProfileFileFailureTest, MissingFolderIsRefused) {
    const fs::path folder = FreshFolder("no_folder");
    PortableProfileFile files;
    EXPECT_FALSE(files.Write(W(folder / "absent" / "config.ini"), L"Init", L"CurConfig", L"1"));
}

TEST(ProfileFileFailureTest, ReadOnlyFileAndFolderAreRefusedAndKeptWhole) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; the store tests inject refusals instead";
    const fs::path folder = FreshFolder("read_only");
    const fs::path file = folder / "config.ini";
    WriteBytes(file, kProfile);
    PortableProfileFile files;

    // Renaming a new file over this one would need only the folder's permission, so the refusal
    // has to come from the file's own mode.
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_FALSE(files.Write(W(file), L"Config1", L"K1", L"7"));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

    // Now the file is writable but its folder takes no new entries. Opening the file in place
    // would still work, so the expected refusal means that a save must not fall back to
    // overwriting it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(files.Write(W(file), L"Config1", L"K1", L"7"));
    EXPECT_FALSE(files.Write(W(folder / "new.ini"), L"Config1", L"K1", L"7"));
    // Write permission is given back so that FreshFolder can empty the folder if the test is
    // repeated.
    fs::permissions(folder, fs::perms::owner_all);

    EXPECT_EQ(ReadBytes(file), kProfile);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Renaming a new file onto the link would replace the link and leave real.ini with the old value,
// so the save must follow the link first. The mode here is 0640, which a newly created file would
// not reliably get by itself.
TEST(ProfileFileFailureTest, ReplacingKeepsModeAndLinkTarget) {
    const fs::path folder = FreshFolder("link");
    const fs::path target = folder / "real.ini";
    const fs::path link = folder / "config.ini";
    WriteBytes(target, kProfile);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, link);
    PortableProfileFile files;
    ASSERT_TRUE(files.Write(W(link), L"Config1", L"K1", L"7"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(files.Read(W(target), L"Config1", L"K1", 5), L"7");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Each write changes one key of a file that both threads share. If the read, edit and save of one
// thread could overlap with the other's, a save would put back an older text and drop the other's
// key. A lost key reads as empty text, so the loop at the end finds it even though the threads
// ignore what Write returns.
TEST(ProfileFileConcurrencyTest, WritesFromTwoThreadsAreNotLost) {
    const fs::path file = FreshFolder("threads") / "config.ini";
    PortableProfileFile files;
    constexpr int KEYS = 40;
    auto writer = [&](const wchar_t* section) {
        for (int k = 0; k < KEYS; ++k) files.Write(W(file), section, L"K" + std::to_wstring(k), std::to_wstring(k));
    };
    std::thread a(writer, L"Config1");
    std::thread b(writer, L"Config6");
    a.join();
    b.join();
    for (const wchar_t* section : {L"Config1", L"Config6"}) {
        for (int k = 0; k < KEYS; ++k) {
            EXPECT_EQ(files.Read(W(file), section, L"K" + std::to_wstring(k), 5), std::to_wstring(k)) << k;
        }
    }
}

// ----------------------------------------------------------- decimal prefix

struct DecimalCase {
    const char* name;
    std::wstring text;
    int32_t expected;
};

class DecimalPrefixTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalPrefixTest, ReadsLikeWtoi) { EXPECT_EQ(ReadDecimalPrefix(GetParam().text), GetParam().expected); }

// Blanks are skipped, then one sign is taken, then ASCII digits up to the first other character: "
// 12x" gives 12, and 0x1F stops at the x and gives 0. Anything else before the first digit, such
// as a second sign, gives 0. Values out of range are clamped, so 2147483648 becomes 2147483647.
// The 20-digit case is too large even for 64 bits, so adding up in a wider type and clamping only
// at the end would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalPrefixTest,
    ::testing::Values(DecimalCase{"plain", L"42", 42}, DecimalCase{"empty", L"", 0},
                      DecimalCase{"leading_blanks_trailing_junk", L"  12x", 12}, DecimalCase{"junk_first", L"x12", 0},
                      DecimalCase{"tabs_and_newlines", L"\t\r\n\v\f7", 7}, DecimalCase{"plus", L"+5", 5},
                      DecimalCase{"minus", L"-17", -17}, DecimalCase{"sign_alone", L"-", 0},
                      DecimalCase{"blank_after_sign", L"- 5", 0}, DecimalCase{"two_signs", L"+-5", 0},
                      DecimalCase{"leading_zeros", L"007", 7}, DecimalCase{"hex_is_zero", L"0x1F", 0},
                      DecimalCase{"fullwidth_digit_is_no_digit", L"\uff11", 0},
                      DecimalCase{"int_max", L"2147483647", 2147483647},
                      DecimalCase{"int_min", L"-2147483648", INT32_MIN},
                      DecimalCase{"overflow_clamps_high", L"2147483648", INT32_MAX},
                      DecimalCase{"overflow_clamps_low", L"-99999999999999999999", INT32_MIN}),
    [](const ::testing::TestParamInfo<DecimalCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kdx
