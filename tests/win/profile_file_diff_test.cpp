// The portable initialisation-file layer against the Windows profile API: the
// same files and operations through both must give the same values and the
// same file bytes.
//
// Left out on purpose, because Wine's profile code is not what Windows does
// there and the program does not depend on it: writes to files that are not
// already in the API's own layout (Wine rewrites the whole file, dropping blank
// lines, blanks around '=' and LF line ends; Windows edits the one line), a
// quoted value exactly one character longer than the buffer (Wine drops one
// character too many), and UTF-8 or UTF-16BE byte-order marks (Wine honours
// them, Windows does not). Where the program parts from the API on purpose: a
// value the file's code page cannot hold turns the file into UTF-16 instead
// of being saved as '?' (below, on its own).
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "config/profile_file.h"
#include "config/win32/code_page_codec_win32.h"
#include "config/win32/file_store_win32.h"
#include "config/win32/profile_file_win32.h"

namespace kdx {
namespace {

struct Op {
    bool write;
    std::wstring section, key, value;
    size_t size;
};
Op R(std::wstring section, std::wstring key, size_t size = 5) { return {false, std::move(section), std::move(key), L"", size}; }
Op W(std::wstring section, std::wstring key, std::wstring value) {
    return {true, std::move(section), std::move(key), std::move(value), 0};
}

struct DiffCase {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no file at first
    std::vector<Op> ops;
};

std::string Utf16Le(const std::wstring& text) {
    std::string out = "\xFF\xFE";
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

const std::string kProfiles =
    "[Init]\r\nCurConfig=3\r\n[Config1]\r\nK1=12\r\nK2=5\r\nDPI_SET1=300\r\n[Config2]\r\nK1=1\r\n";

const DiffCase kCases[] = {
    {"missing_file", std::nullopt, {R(L"Config1", L"K1"), W(L"Config1", L"K1", L"7"), W(L"Config1", L"K2", L"8"),
                                    W(L"Init", L"CurConfig", L"2"), R(L"Config1", L"K2")}},
    {"empty_file", std::string(), {R(L"Init", L"CurConfig"), W(L"Init", L"CurConfig", L"1")}},
    {"reads", kProfiles, {R(L"Init", L"CurConfig"), R(L"config1", L"k1"), R(L"CONFIG1", L"K2"), R(L"Config1", L"K9"),
                          R(L"Config9", L"K1"), R(L"Config2", L"K2"), R(L"Config1", L"DPI_SET1", 10)}},
    {"replace_in_place", kProfiles, {W(L"Config1", L"K2", L"40"), W(L"config1", L"dpi_set1", L"4"),
                                     W(L"Init", L"CurConfig", L"3")}},
    {"new_key_in_first_section", kProfiles, {W(L"Config1", L"LED_STATUS", L"2"), W(L"Init", L"Extra", L"-1")}},
    {"new_section", kProfiles, {W(L"Config6", L"K1", L"1"), W(L"Config6", L"K2", L"2"), R(L"Config6", L"K2")}},
    {"file_spelling_kept", "[cOnFiG1]\r\nk1=7\r\n", {R(L"Config1", L"K1"), W(L"Config1", L"K1", L"9")}},
    {"cut_to_buffer", "[Config1]\r\nK1=123456\r\n",
     {R(L"Config1", L"K1", 1), R(L"Config1", L"K1", 2), R(L"Config1", L"K1", 5), R(L"Config1", L"K1", 7),
      R(L"Config1", L"K1", 8)}},
    {"blanks", "[Config1]\r\n   K1   =   12   \r\n\tK2\t=\t7 x\t\r\n  [Config2]  \r\nK1= 3\r\n",
     {R(L"Config1", L"K1"), R(L"Config1", L"K2", 10), R(L"Config2", L"K1"), R(L" Config1 ", L" K1 ")}},
    {"no_equals", "[Config1]\r\nK1\r\nK2=3\r\n", {R(L"Config1", L"K1"), R(L"Config1", L"K2"), W(L"Config1", L"K1", L"5")}},
    {"empty_value", "[Config1]\r\nK1=\r\nK2=\r\n", {R(L"Config1", L"K1"), W(L"Config1", L"K1", L"4")}},
    {"duplicates", "[Config1]\r\nK1=1\r\nK1=2\r\n[Config2]\r\nK1=3\r\n[config1]\r\nK1=4\r\nK2=5\r\n",
     {R(L"Config1", L"K1"), R(L"Config1", L"K2"), W(L"Config1", L"K1", L"9"), W(L"Config1", L"K2", L"6")}},
    {"quotes", "[Q]\r\na=\"12\"\r\nb='7'\r\nc=\"5\r\nd=\"\"\r\ne='3\"\r\nf=\"a b\"\r\ng=\"\r\nh=x\"1\"\r\n",
     {R(L"Q", L"a", 10), R(L"Q", L"b", 10), R(L"Q", L"c", 10), R(L"Q", L"d", 10), R(L"Q", L"e", 10),
      R(L"Q", L"f", 10), R(L"Q", L"g", 10), R(L"Q", L"h", 10), R(L"Q", L"a", 2)}},
    {"comments", "; comment\r\n[Config1]\r\n;K1=5\r\nK1=6\r\n# note\r\n[Config2]\r\nK1=1\r\n",
     {R(L"Config1", L"K1"), R(L"Config1", L";K1"), W(L"Config1", L"K2", L"7"), W(L"Config1", L"K1", L"8")}},
    {"lf_line_ends", "[Config1]\nK1=12\nK2=3\n[Config2]\nK1=4", {R(L"Config1", L"K1"), R(L"Config1", L"K2"),
                                                               R(L"Config2", L"K1")}},
    {"no_final_newline", "[Config1]\r\nK1=12", {R(L"Config1", L"K1"), W(L"Config1", L"K2", L"3"),
                                                W(L"Config2", L"K1", L"1")}},
    {"no_final_newline_new_section", "[Config1]\r\nK1=12", {W(L"Config2", L"K1", L"1")}},
    {"utf16_bom", Utf16Le(L"[Config1]\r\nK1=12\r\nName=\u00e9\u4e2d\r\n"),
     {R(L"Config1", L"K1"), R(L"Config1", L"Name"), W(L"Config1", L"K1", L"13"), W(L"Config1", L"K2", L"1"),
      W(L"Config7", L"K1", L"\u4e2d")}},
    {"header_trailing_text", "[Config1] junk\r\nK1=5\r\n", {R(L"Config1", L"K1")}},
    {"keys_before_first_section", "K1=9\r\n[Config1]\r\nK1=5\r\n", {R(L"Config1", L"K1"), W(L"Config1", L"K1", L"6")}},
    {"unclosed_header", "[Config1\r\nK1=5\r\n", {R(L"Config1", L"K1")}},
    {"same_value_again", kProfiles, {W(L"Config1", L"K1", L"12")}},
    {"whole_push", kProfiles,
     {W(L"Init", L"CurConfig", L"2"), W(L"Config6", L"K1", L"1"), W(L"Config6", L"K2", L"2"),
      W(L"Config6", L"DPI_LEVEL", L"0"), W(L"Config6", L"DPI_SET1", L"300"), W(L"Config2", L"K1", L"1"),
      W(L"Config2", L"K2", L"2"), W(L"Config2", L"DPI_LEVEL", L"0"), W(L"Config2", L"DPI_SET1", L"300")}},
    // Files without a byte-order mark are in the system's ANSI code page
    // (1252 here: 0x80 is the euro sign, not U+0080).
    {"ansi_bytes", "[C]\r\nK=\x80\xE9\x9F\r\n[\xC4rger]\r\nK=1\r\n",
     {R(L"C", L"K", 10), R(L"\u00c4rger", L"K"), W(L"C", L"K2", L"\u20ac\u00e9\u0178"), W(L"C", L"K", L"\u20ac"),
      W(L"\u00c4rger", L"K", L"2")}},
    // Blanks inside a header's brackets do not count (reads only: Wine
    // rewrites such a file in its own layout).
    {"blanks_inside_brackets", "[ EDIT ]\r\nK=1\r\n[\tConfig1 ]\r\nK1=5\r\n",
     {R(L"EDIT", L"K"), R(L"Config1", L"K1"), R(L" edit ", L"K"), R(L"[ EDIT ]", L"K")}},
    {"same_key_twice", kProfiles, {W(L"Config1", L"K1", L"5"), W(L"Config9", L"K1", L"1"), W(L"Config1", L"K1", L"6"),
                                   W(L"config9", L"k1", L"12")}},
};

std::wstring TempFolder() {
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, base);
    std::wstring folder = std::wstring(base) + L"kdx_profile_diff_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::optional<std::string> ReadAll(const std::wstring& path) {
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (f == nullptr) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    std::fclose(f);
    return bytes;
}

void WriteAll(const std::wstring& path, const std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string Show(const std::optional<std::string>& bytes) {
    if (!bytes) return "<no file>";
    std::string out;
    char hex[8];
    for (unsigned char c : *bytes) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n\n";
        else if (c >= 0x20 && c < 0x7F) out.push_back(static_cast<char>(c));
        else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    char hex[12];
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}

// What one implementation made of a case: each read's value and each
// write's result, then the file's bytes.
std::string Transcript(ProfileFilePort& port, const std::wstring& path, const DiffCase& c) {
    DeleteFileW(path.c_str());
    if (c.bytes) WriteAll(path, *c.bytes);
    std::string out;
    for (const Op& op : c.ops) {
        if (op.write) {
            out += "write " + Narrow(op.section) + "/" + Narrow(op.key) + " -> " +
                   (port.Write(path, op.section, op.key, op.value) ? "ok" : "refused") + "\n";
        } else {
            out += "read " + Narrow(op.section) + "/" + Narrow(op.key) + "[" + std::to_string(op.size) + "] = '" +
                   Narrow(port.Read(path, op.section, op.key, op.size)) + "'\n";
        }
    }
    return out + "file:\n" + Show(ReadAll(path));
}

class ProfileFileDiffTest : public ::testing::TestWithParam<DiffCase> {
protected:
    static std::wstring folder_;
    static void SetUpTestSuite() { folder_ = TempFolder(); }
};
std::wstring ProfileFileDiffTest::folder_;

TEST_P(ProfileFileDiffTest, PortableLayerMatchesProfileApi) {
    const DiffCase& c = GetParam();
    const std::wstring stem = folder_ + L"\\" + std::wstring(c.name, c.name + std::char_traits<char>::length(c.name));
    win::Win32ProfileFile api;
    win::Win32FileStore store;
    PortableProfileFile portable(store, win::SystemAnsiCodec());
    const std::string expected = Transcript(api, stem + L"_api.ini", c);
    const std::string actual = Transcript(portable, stem + L"_portable.ini", c);
    EXPECT_EQ(actual, expected);
}

// The writes of a case as one transaction, through the program's own store,
// leave the bytes the API leaves after the same writes one by one.
TEST_P(ProfileFileDiffTest, TransactionMatchesTheWritesOneByOne) {
    const DiffCase& c = GetParam();
    std::vector<ProfileWrite> writes;
    for (const Op& op : c.ops)
        if (op.write) writes.push_back({op.section, op.key, op.value});
    if (writes.empty()) GTEST_SKIP() << "no writes";
    const std::wstring stem = folder_ + L"\\" + std::wstring(c.name, c.name + std::char_traits<char>::length(c.name));
    const std::wstring apiPath = stem + L"_api_many.ini", portablePath = stem + L"_portable_many.ini";
    for (const std::wstring& path : {apiPath, portablePath}) {
        DeleteFileW(path.c_str());
        if (c.bytes) WriteAll(path, *c.bytes);
    }
    win::Win32ProfileFile api;
    for (const ProfileWrite& w : writes) ASSERT_TRUE(api.Write(apiPath, w.section, w.key, w.value));
    win::Win32FileStore store;
    PortableProfileFile portable(store, win::SystemAnsiCodec());
    ASSERT_NE(portable.WriteMany(portablePath, writes), SaveOutcome::Refused);
    EXPECT_EQ(Show(ReadAll(portablePath)), Show(ReadAll(apiPath)));
    EXPECT_FALSE(portable.Exists(portablePath + L".kdx" + std::to_wstring(GetCurrentProcessId()) + L".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileFileDiffTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DiffCase>& p) { return std::string(p.param.name); });

// Windows refuses to write a file with the read-only attribute. Wine's own
// profile code writes it anyway when it runs as root, so only the portable
// layer is held to that here.
TEST(ProfileFileRefusalTest, ReadOnlyFileIsRefusedAndKept) {
    const std::wstring path = TempFolder() + L"\\readonly.ini";
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteAll(path, kProfiles);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    win::Win32FileStore store;
    PortableProfileFile program(store);
    EXPECT_FALSE(program.Write(path, L"Config1", L"K1", L"7"));
    EXPECT_FALSE(program.Write(path, L"Config8", L"K1", L"7"));
    EXPECT_EQ(program.WriteMany(path, {{L"Config1", L"K1", L"7"}, {L"Config8", L"K1", L"7"}}), SaveOutcome::Refused);
    EXPECT_EQ(program.Read(path, L"Config1", L"K1", 5), L"12");
    EXPECT_EQ(ReadAll(path), kProfiles);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another process that runs now (Wine's own services count).
DWORD OtherRunningProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID != 0 && entry.th32ProcessID != GetCurrentProcessId()) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

void MakeOld(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME old{};
    GetSystemTimeAsFileTime(&old);
    ULARGE_INTEGER t{};
    t.LowPart = old.dwLowDateTime;
    t.HighPart = old.dwHighDateTime;
    t.QuadPart -= 2ull * 60 * 10000000;
    old.dwLowDateTime = t.LowPart;
    old.dwHighDateTime = t.HighPart;
    SetFileTime(file, nullptr, nullptr, &old);
    CloseHandle(file);
}

bool Present(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// What a killed process (or an earlier kdxctl) left beside config.ini goes
// with the next save once nobody can be working on it: its process is gone,
// or it is over a minute old. A fresh one of a running process may be
// another program's save in progress and stays.
TEST(Win32FileStoreTest, LeftoversGoWithTheNextSave) {
    const std::wstring path = TempFolder() + L"\\stale.ini";
    const DWORD running = OtherRunningProcess();
    ASSERT_NE(running, 0u);
    const std::wstring stale = path + L".kdx" + std::to_wstring(running) + L".old";
    const std::wstring fresh = path + L".kdx" + std::to_wstring(running) + L".tmp";
    const std::wstring dead = path + L".kdx4000000000.tmp", deadOld = path + L".kdx4000000000.old";
    WriteAll(path, kProfiles);
    for (const std::wstring& leftover : {stale, fresh, dead, deadOld}) WriteAll(leftover, "[Init]\r\nCur");
    MakeOld(stale);

    win::Win32FileStore store;
    PortableProfileFile program(store);
    EXPECT_EQ(program.WriteMany(path, {{L"Init", L"CurConfig", L"4"}}), SaveOutcome::Written);
    EXPECT_FALSE(Present(stale));
    EXPECT_FALSE(Present(dead));
    EXPECT_FALSE(Present(deadOld));
    EXPECT_TRUE(Present(fresh));
    EXPECT_EQ(program.Read(path, L"Init", L"CurConfig", 5), L"4");
    DeleteFileW(fresh.c_str());
}

// The codec of a code page: a double-byte one (Japanese) both ways, and no
// best-fit stand-ins for what a code page has no bytes for.
TEST(CodePageCodecTest, DecodesAndEncodesExactlyOrRefuses) {
    const win::CodePageCodec japanese(932), western(1252);
    const std::string game = "C:\\\x83\x51\x81\x5B\x83\x80\\shooter.exe";
    EXPECT_EQ(japanese.Decode(game), L"C:\\\u30b2\u30fc\u30e0\\shooter.exe");
    std::string bytes;
    EXPECT_TRUE(japanese.Encode(L"C:\\\u30b2\u30fc\u30e0\\shooter.exe", bytes));
    EXPECT_EQ(bytes, game);
    EXPECT_FALSE(japanese.Encode(L"caf\u00e9", bytes));  // not "cafe"
    EXPECT_TRUE(western.Encode(L"caf\u00e9 \u20ac", bytes));
    EXPECT_EQ(bytes, "caf\xE9 \x80");
    EXPECT_FALSE(western.Encode(L"\u30b2", bytes));
    EXPECT_FALSE(western.Encode(L"\u0100", bytes));  // A-macron: best fit would be 'A'
    EXPECT_EQ(western.Decode("\x80\xE9"), L"\u20ac\u00e9");
}

// A value the file's code page cannot hold: the program's layer turns the
// file into UTF-16 with everything it held, which the profile API then reads,
// instead of a '?' that would never match the program again.
TEST(ProfileFileEncodingTest, UnheldTextTurnsTheFileUtf16AndTheApiReadsIt) {
    const std::wstring path = TempFolder() + L"\\unheld.ini";
    WriteAll(path, "[C]\r\nName=\xE9\x80\r\n");
    win::Win32FileStore store;
    PortableProfileFile program(store, win::SystemAnsiCodec());
    const std::wstring rule = L"2,C:\\\u30b2\u30fc\u30e0\\shooter.exe";
    ASSERT_EQ(program.WriteMany(path, {{L"AppProfiles", L"Rule1", rule}}), SaveOutcome::Written);
    EXPECT_EQ(Show(ReadAll(path)), Show(Utf16Le(L"[C]\r\nName=\u00e9\u20ac\r\n[AppProfiles]\r\nRule1=" + rule + L"\r\n")));
    win::Win32ProfileFile api;
    EXPECT_EQ(api.Read(path, L"AppProfiles", L"Rule1", 64), rule);
    EXPECT_EQ(api.Read(path, L"C", L"Name", 64), L"\u00e9\u20ac");
    // And it stays UTF-16 through the next write of plain text.
    ASSERT_EQ(program.WriteMany(path, {{L"C", L"K", L"1"}}), SaveOutcome::Written);
    EXPECT_EQ(ReadAll(path)->substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(program.Read(path, L"AppProfiles", L"Rule1", 64), rule);
}

// An earlier kdxctl.exe moved config.ini aside before renaming the new one
// in; killed in between, it left no config.ini. The original comes back.
TEST(Win32FileStoreTest, AnOriginalMovedAsideComesBack) {
    const std::wstring path = TempFolder() + L"\\moved.ini";
    const std::wstring aside = path + L".kdx4000000000.old";
    DeleteFileW(path.c_str());
    WriteAll(aside, kProfiles);
    win::Win32FileStore store;
    PortableProfileFile program(store, win::SystemAnsiCodec());
    EXPECT_EQ(program.Read(path, L"Config1", L"K1", 5), L"12");
    EXPECT_EQ(ReadAll(path), kProfiles);
    EXPECT_FALSE(Present(aside));
}

TEST(ProfileFileRefusalTest, WriteIntoMissingFolderIsRefusedByBoth) {
    const std::wstring path = TempFolder() + L"\\no such folder\\config.ini";
    win::Win32ProfileFile api;
    win::Win32FileStore store;
    PortableProfileFile program(store);
    EXPECT_FALSE(api.Write(path, L"Init", L"CurConfig", L"1"));
    EXPECT_EQ(program.WriteMany(path, {{L"Init", L"CurConfig", L"1"}}), SaveOutcome::Refused);
    EXPECT_FALSE(program.Exists(path));
}

}  // namespace
}  // namespace kdx
