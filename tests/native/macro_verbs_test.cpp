#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kdxctl_runner.h"
#include "macro/macro_digits.h"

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
