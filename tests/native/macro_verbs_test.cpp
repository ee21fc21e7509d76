#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/program.h"
#include "config/profile_file.h"
#include "kdxctl_runner.h"
#include "macro/macro_digits.h"
#include "macro/macro_store.h"

namespace kdx {
namespace {

using Result = testing_ctl::CtlResult;
using testing_ctl::RunCtl;

std::string Digits(const MacroRecord& r) {
    const std::wstring w = EncodeMacroDigits(EncodeMacroBytes(r));
    return std::string(w.begin(), w.end());
}

class MacroVerbsTest : public testing::Test {
protected:
    MacroVerbsTest() {
        const char* base = std::getenv("KDX_TEST_TMP");
        dir = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
              ("macro_verbs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~MacroVerbsTest() override { std::filesystem::remove_all(dir); }

    std::string Path(const char* name) { return (dir / name).string(); }

    // A file as the program writes it: a count and two records, the second empty.
    std::string WriteSample() {
        MacroRecord a;
        a.SetName(L"Copy\u00e9");
        a.repeatMode = 1;
        a.repeatCount = 3;
        a.eventCount = 3;
        a.events[0] = {0xA2, ACTION_DOWN, 40};
        a.events[1] = {'C', ACTION_DOWN, 0};
        a.events[2] = {0xF0, ACTION_UP, 30};
        MacroRecord b;
        b.SetName(L"none");
        b.repeatCount = 1;
        const std::string path = Path("Macro.dat");
        std::ofstream(path, std::ios::binary) << "[Macros]\r\nmacroNum=2\r\n0=" << Digits(a) << "\r\n1=" << Digits(b)
                                              << "\r\n";
        return path;
    }

    std::filesystem::path dir;
};

const std::string SAMPLE_SHOWN =
    "0\tCopy\xC3\xA9\trepeatMode=1\trepeatCount=3\tevents=3\n"
    "[\xE2\x86\x93]LCONTROL\n"
    "    40ms\n"
    "[\xE2\x86\x93]C\n"
    "    0ms\n"
    "[\xE2\x86\x91]Left_Key\n"
    "1\tnone\trepeatMode=0\trepeatCount=1\tevents=0\n";

TEST_F(MacroVerbsTest, ShowPrintsHeadersAndTheEventListInUtf8) {
    const Result r = RunCtl({"macro", "show", WriteSample()});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, SAMPLE_SHOWN);
    EXPECT_EQ(r.err, "");
}

TEST_F(MacroVerbsTest, CopyWritesATableThatShowsTheSame) {
    const std::string copy = Path("copy.dat");
    const Result c = RunCtl({"macro", "copy", WriteSample(), copy});
    ASSERT_EQ(c.code, 0) << c.err;
    EXPECT_EQ(RunCtl({"macro", "show", copy}).out, SAMPLE_SHOWN);
}

TEST_F(MacroVerbsTest, FailuresExitOneWithOneLineAndBadUsageTwo) {
    const std::string missing = Path("missing.dat");
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"macro", "show", missing}, 1},
        {{"macro", "copy", missing, Path("out.dat")}, 1},
        {{"macro", "copy", WriteSample(), Path("no/such/folder/out.dat")}, 1},
        {{"keyname", "256"}, 1},
        {{"keyname", "-1"}, 1},
        {{"keyname", "A"}, 1},
        {{"macro"}, 2},
        {{"macro", "show"}, 2},
        {{"macro", "list", missing}, 2},
        {{"keyname"}, 2},
        {{"keyname", "1", "2"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0]);
        const Result r = RunCtl(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, "");
        if (c.code == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.err.back(), '\n');
        }
    }
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<MacroBytes> RecordsOf(const std::string& path) {
    PortableProfileFile files;
    auto program = std::make_unique<Program>();
    program->ports.files = &files;
    LoadMacros(*program, std::wstring(path.begin(), path.end()));
    std::vector<MacroBytes> records;
    for (int i = 0; i < program->macros.macroCount; ++i) records.push_back(EncodeMacroBytes(program->macros.macros[i]));
    return records;
}

const std::string SAMPLE_TEXT =
    "KDX_Lumo macro\n"
    "name=Copy\xC3\xA9\n"
    "mode=times\n"
    "count=3\n"
    "variation=0\n"
    "LCONTROL down 40\n"
    "C down 0\n"
    "Left_Key up 30\n";

TEST_F(MacroVerbsTest, ExportThenImportGivesBackTheSameRecord) {
    const std::string file = WriteSample();
    const Result byName = RunCtl({"macro", "export", "--file", file, "Copy\xC3\xA9"});
    ASSERT_EQ(byName.code, 0) << byName.err;
    EXPECT_EQ(byName.out, SAMPLE_TEXT);
    EXPECT_EQ(RunCtl({"macro", "export", "0", "--file", file}).out, SAMPLE_TEXT) << "by index";

    const std::string text = Path("copy.txt");
    std::ofstream(text, std::ios::binary) << byName.out;
    const std::string fresh = Path("fresh.dat");
    const Result added = RunCtl({"macro", "import", "--file", fresh, text});
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_EQ(added.out, "added macro 0: Copy\xC3\xA9\n");
    ASSERT_EQ(RecordsOf(fresh).size(), 1u);
    EXPECT_EQ(RecordsOf(fresh)[0], RecordsOf(file)[0]);
    EXPECT_EQ(RunCtl({"macro", "export", "--file", fresh, "0"}).out, SAMPLE_TEXT);

    // The same name replaces the macro in its place.
    std::ofstream(text, std::ios::binary) << "KDX_Lumo macro\nname=none\nmode=until-stopped\nvariation=9\nA down 5\n";
    const Result replaced = RunCtl({"macro", "import", "--file", file, text});
    ASSERT_EQ(replaced.code, 0) << replaced.err;
    EXPECT_EQ(replaced.out, "replaced macro 1: none\n");
    EXPECT_EQ(RecordsOf(file).size(), 2u);
    EXPECT_EQ(RunCtl({"macro", "export", "--file", file, "none"}).out,
              "KDX_Lumo macro\nname=none\nmode=until-stopped\ncount=1\nvariation=9\nA down 5\n");
}

// A file may hold a name with a line end from before names could not; its
// export imports back onto the same macro.
TEST_F(MacroVerbsTest, ANameWithALineEndExportsSoThatImportReplacesIt) {
    for (const std::wstring& name : {std::wstring(L"M\r"), std::wstring(L"M\n"), std::wstring(L"M\r\n")}) {
        SCOPED_TRACE(int(name.size()));
        MacroRecord first, second;
        first.SetName(name);
        first.repeatCount = 1;
        first.eventCount = 1;
        first.events[0] = {'A', ACTION_DOWN, 30};
        second.SetName(L"M");
        second.repeatCount = 2;
        const std::string file = Path("Macro.dat");
        std::ofstream(file, std::ios::binary) << "[Macros]\r\nmacroNum=2\r\n0=" << Digits(first) << "\r\n1="
                                              << Digits(second) << "\r\n";
        const Result exported = RunCtl({"macro", "export", "--file", file, "0"});
        ASSERT_EQ(exported.code, 0) << exported.err;
        const std::string text = Path("m.txt");
        std::ofstream(text, std::ios::binary) << exported.out;
        const Result imported = RunCtl({"macro", "import", "--file", file, text});
        ASSERT_EQ(imported.code, 0) << imported.err;
        EXPECT_EQ(imported.out.rfind("replaced macro 0: ", 0), 0u) << imported.out;
        const std::vector<MacroBytes> records = RecordsOf(file);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0], EncodeMacroBytes(first));
        EXPECT_EQ(records[1], EncodeMacroBytes(second));
    }
}

TEST_F(MacroVerbsTest, ImportRefusesABadLineOrAThirteenthMacroAndWritesNothing) {
    const std::string file = WriteSample();
    const std::string before = ReadAll(file);
    const std::string text = Path("bad.txt");
    std::ofstream(text, std::ios::binary) << "KDX_Lumo macro\nname=new\nA down 5\nNOSUCH up 5\n";
    const Result bad = RunCtl({"macro", "import", "--file", file, text});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err, "kdxctl macro import: " + text + " line 4: unknown key NOSUCH\n");
    EXPECT_EQ(ReadAll(file), before);

    const std::string full = Path("full.dat");
    {
        std::ofstream out(full, std::ios::binary);
        out << "[Macros]\r\nmacroNum=12\r\n";
        for (int i = 0; i < 12; ++i) {
            MacroRecord r;
            r.SetName(L"m" + std::to_wstring(i));
            out << i << "=" << Digits(r) << "\r\n";
        }
    }
    const std::string fullBefore = ReadAll(full);
    std::ofstream(text, std::ios::binary) << "KDX_Lumo macro\nname=thirteenth\n";
    const Result thirteenth = RunCtl({"macro", "import", "--file", full, text});
    EXPECT_EQ(thirteenth.code, 1);
    EXPECT_EQ(thirteenth.err, "kdxctl macro import: " + full + " already holds 12 macros\n");
    EXPECT_EQ(ReadAll(full), fullBefore);
    std::ofstream(text, std::ios::binary) << "KDX_Lumo macro\nname=m11\ncount=4\n";
    EXPECT_EQ(RunCtl({"macro", "import", "--file", full, text}).code, 0) << "a name it holds is replaced";

    const std::string missing = Path("missing.txt");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"macro", "import", "--file", file, missing},
          std::vector<std::string>{"macro", "export", "--file", file, "nosuch"},
          std::vector<std::string>{"macro", "export", "--file", file, "2"},
          std::vector<std::string>{"macro", "export", "--file", Path("none.dat"), "0"}}) {
        SCOPED_TRACE(args[1] + " " + args.back());
        const Result r = RunCtl(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"macro", "export"}, std::vector<std::string>{"macro", "import", "a", "b"},
          std::vector<std::string>{"macro", "export", "--file"}, std::vector<std::string>{"macro", "import", "--x", "a"}})
        EXPECT_EQ(RunCtl(args).code, 2);
    EXPECT_EQ(ReadAll(file), before);
}

TEST(KeyNameVerbTest, DecimalAndHexCodesGiveTheKeyName) {
    const struct {
        const char* code;
        const char* out;
    } cases[] = {{"65", "A\n"}, {"0x41", "A\n"}, {"0", "Not Available\n"}, {"0xDC", "\\|\n"},
                 {"240", "Left_Key\n"}, {"0xff", "Not Available\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Result r = RunCtl({"keyname", c.code});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, c.out);
    }
}

}  // namespace
}  // namespace kdx
