/*
 * Runs the reports verb of the command-line tool on a small config file and compares its exit
 * code, standard output and standard error. Each test gets its own directory and file from the
 * fixture, and the file is read before and after a successful run to show that the verb only
 * prints.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kdxctl_runner.h"

namespace kdx {
namespace {

using Result = testing_ctl::CtlResult;
using testing_ctl::RunCtl;

// Binary mode keeps the line ends as they are, so the comparison is byte for byte. A file that
// cannot be opened gives an empty string.
std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReportsVerbTest : public ::testing::Test {
protected:
    ReportsVerbTest() {
        const char* base = std::getenv("KDX_TEST_TMP");
        // The test's name is part of the directory, so tests run side by side do not share a file.
        // What an aborted run left there is removed first.
        dir = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
              ("reports_verb_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        config = (dir / "config.ini").string();
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the tool opens the file.
        std::ofstream(config, std::ios::binary)
            << "[Init]\r\nCurConfig=1\r\n"
               "[Config1]\r\nK1=1\r\nK2=2\r\nK3=3\r\nK4=5\r\nK5=4\r\nK6=6\r\nK7=13\r\nK8=11\r\nDPI_LEVEL=0\r\n"
               "WHEEL_STATUS=0\r\nDPI_SET1=1\r\nDPI_SET2=2\r\nDPI_SET3=4\r\nDPI_SET4=0\r\nDPI_SET_EN1=1\r\n"
               "DPI_SET_EN2=1\r\nDPI_SET_EN3=1\r\nDPI_SET_EN4=1\r\nLED_STATUS=0\r\n"
               "[Config3]\r\nK1=1\r\nK2=19\r\nK3=38\r\nK4=19\r\nK5=20\r\nK6=17\r\nK7=13\r\nK8=11\r\nDPI_LEVEL=2\r\n"
               "WHEEL_STATUS=1\r\nDPI_SET1=1\r\nDPI_SET2=2\r\nDPI_SET3=4\r\nDPI_SET4=0\r\nDPI_SET_EN1=1\r\n"
               "DPI_SET_EN2=1\r\nDPI_SET_EN3=1\r\nDPI_SET_EN4=1\r\nLED_STATUS=3\r\n";
    }
    ~ReportsVerbTest() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::string config;
};

TEST_F(ReportsVerbTest, FactoryProfilePrintsTheTenReportsOfAPush) {
    const std::string before = FileText(config);
    const Result r = RunCtl({"reports", "--config", config, "1"});
    EXPECT_EQ(r.code, 0);
    // Buttons print in the order K1 to K8, but the third byte is not the key's number: K4=5 gives
    // 07 10 05 05 and K5=4 gives 07 10 04 04. Eight button reports and two for the other settings
    // make ten.
    EXPECT_EQ(r.out,
              "07 10 01 01\n07 10 02 02\n07 10 03 03\n07 10 05 05\n07 10 04 04\n"
              "07 10 06 1F\n07 10 09 09\n07 10 07 07\n07 11 00 00\n07 09 00 90\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(FileText(config), before) << "nothing written";
}

TEST_F(ReportsVerbTest, WithdrawnCodeWarnsOnStderrAndShowsItsReplacement) {
    const std::string before = FileText(config);
    const Result r = RunCtl({"reports", "--config", config, "3"});
    EXPECT_EQ(r.code, 0);
    // Button 5 holds 20, which has no device function: no report for it.
    EXPECT_EQ(r.out,
              "07 10 01 01\n07 10 02 08\n07 10 03 1F\n07 10 05 08\n07 10 06 1F\n07 10 09 09\n07 10 07 07\n"
              "07 11 01 00\n07 09 02 C3\n");
    const std::string warning = "\xe5\x8f\x96\xe8\x89\xb2\xe9\x94\xae\xe6\x97\xa0\xe6\x95\x88,"
                                "\xe8\xaf\xb7\xe8\xae\xbe\xe7\xbd\xae\xe4\xb8\xba\xe5\x85\xb6\xe4\xbb\x96\xe9\x94\xae\n";
    // Code 19 stands in both K2 and K4, so the warning comes twice, and both print 08 as their
    // last byte. Standard output stays free of it.
    EXPECT_EQ(r.err, warning + warning);
    EXPECT_EQ(FileText(config), before);
}

TEST_F(ReportsVerbTest, BadArgumentsAndMissingFiles) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Code 2 is for a command line of the wrong form, code 1 for one of the right form whose
    // profile or file cannot be used.
    const Case cases[] = {
        {{"reports"}, 2},
        {{"reports", "1", "2"}, 2},
        {{"reports", "--config"}, 2},
        {{"reports", "--verbose", "1"}, 2},
        {{"reports", "--config", config, "8"}, 1},
        {{"reports", "--config", config, "one"}, 1},
        {{"reports", "--config", (dir / "absent.ini").string(), "1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Result r = RunCtl(c.args);
        EXPECT_EQ(r.code, c.code);
        // Nothing may be printed before the failure is known. The message only has to exist; its
        // wording is left open.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
}

}  // namespace
}  // namespace kdx
