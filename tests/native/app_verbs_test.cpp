// kdxctl app: the rules as the program reads them, and refusals that write nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kdxctl_runner.h"

namespace kdx {
namespace {

namespace fs = std::filesystem;
using testing_ctl::RunCtl;

// Drives the app verbs through RunCtl against a real INI file and checks exit codes, listings and
// the file's bytes. Each test starts from a newly written config in a folder named after the
// process id, so test processes running side by side do not share it. One test takes rules through
// add, replace, default and remove; the other stores one rule and checks that refused commands
// leave the file as it was.
class AppVerbsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("KDX_TEST_TMP");
        folder = fs::path(base ? base : fs::temp_directory_path().string()) / ("app_verbs_" + std::to_string(getpid()));
        fs::create_directories(folder);
        config = (folder / "config.ini").string();
        // The temporary stream closes at the end of this statement, so the text is on file before
        // a command reads it.
        std::ofstream(config, std::ios::binary) << "[Init]\r\nCurConfig=1\r\n";
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Text() const {
        std::ifstream in(config, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    fs::path folder;
    std::string config;
};

TEST_F(AppVerbsTest, AddReplaceRemoveAndDefault) {
    EXPECT_EQ(RunCtl({"app", "list", "--config", config}).out, "Enabled=0\nDefault=0\n");
    EXPECT_EQ(RunCtl({"app", "add", "--config", config, "game.exe", "2"}).code, 0);
    EXPECT_EQ(RunCtl({"app", "add", "--config", config, "C:\\Tools\\a,b\\edit.exe", "4"}).code, 0);
    EXPECT_EQ(RunCtl({"app", "add", "--config", config, "GAME.EXE", "3"}).code, 0);  // replaces, keeps its place
    EXPECT_EQ(RunCtl({"app", "default", "--config", config, "5"}).code, 0);
    // No command here names Enabled, yet it now reads 1 where the first listing had 0.
    EXPECT_EQ(RunCtl({"app", "list", "--config", config}).out,
              "Enabled=1\nDefault=5\n3 GAME.EXE\n4 C:\\Tools\\a,b\\edit.exe\n");
    // The profile number is stored first, so the comma inside the path cannot be taken for the
    // separator.
    EXPECT_NE(Text().find("Rule2=4,C:\\Tools\\a,b\\edit.exe\r\n"), std::string::npos);

    // Matches the stored GAME.EXE despite the different case.
    EXPECT_EQ(RunCtl({"app", "remove", "--config", config, "game.exe"}).code, 0);
    EXPECT_EQ(RunCtl({"app", "list", "--config", config}).out, "Enabled=1\nDefault=5\n4 C:\\Tools\\a,b\\edit.exe\n");
    EXPECT_EQ(RunCtl({"app", "remove", "--config", config, "C:\\Tools\\a,b\\edit.exe"}).code, 0);
    EXPECT_EQ(RunCtl({"app", "list", "--config", config}).out, "Enabled=1\nDefault=5\n");
}

TEST_F(AppVerbsTest, RefusalsWriteNothing) {
    ASSERT_EQ(RunCtl({"app", "add", "--config", config, "game.exe", "2"}).code, 0);
    const std::string before = Text();
    struct Case {
        std::vector<std::string> args;
        // 1 is for a bad value, an unknown rule or an absent config; 2 is for a malformed command
        // line.
        int code;
    } cases[] = {
        {{"app", "add", "--config", config, "x.exe", "0"}, 1},
        {{"app", "add", "--config", config, "x.exe", "6"}, 1},
        {{"app", "add", "--config", config, "x.exe", "two"}, 1},
        {{"app", "add", "--config", config, "  ", "2"}, 1},
        {{"app", "add", "--config", config, "a\nb.exe", "2"}, 1},
        {{"app", "default", "--config", config, "6"}, 1},
        {{"app", "default", "--config", config, "-1"}, 1},
        {{"app", "remove", "--config", config, "nothing.exe"}, 1},
        {{"app", "add", "--config", (folder / "missing.ini").string(), "x.exe", "2"}, 1},
        {{"app", "add", "--config", config, "x.exe"}, 2},
        {{"app", "add", "--bogus", config, "x.exe", "2"}, 2},
        {{"app", "list", "--config"}, 2},
        {{"app", "rename"}, 2},
        {{"app"}, 2},
    };
    for (const Case& c : cases) {
        const auto r = RunCtl(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        // A refusal with code 1 must print exactly one line; for code 2 the length is left open.
        if (c.code == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        EXPECT_EQ(Text(), before) << c.args.back();
    }
    // Text() reads only the main config, so the file that must not be created needs its own check.
    EXPECT_FALSE(fs::exists(folder / "missing.ini"));
}

}  // namespace
}  // namespace kdx
