// kdxctl profile export/import, backup and restore: the window's decisions
// from a command line; the question a person is asked, answered by --yes or
// on the input; one line for what is wrong, and nothing written then.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "disk_files.h"
#include "kdxctl_runner.h"

namespace kdx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;
using testing_ctl::CtlResult;
using testing_ctl::ReadAndClose;
using testing_ctl::RunCtl;

// "KDX_Lumo macro" text of a two-event macro.
std::string MacroText(const std::string& name, const std::string& key) {
    // The key goes into both event lines, so two macros of one name can still differ: alpha with A
    // has "A down 10" and "A up 10", while alpha with C has other events.
    return "KDX_Lumo macro\nname=" + name + "\n" + key + " down 10\n" + key + " up 10\n";
}

// Each test starts from two program folders, a as the source and b as the target. Their tables
// clash on the name alpha but not on its events, which is what makes an import rename.
class ShareVerbsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("KDX_TEST_TMP");
        // The process id keeps test processes that run side by side apart. What an earlier process
        // with the same id left behind is deleted first, so no old macro table shifts the rows.
        root = fs::path(base ? base : fs::temp_directory_path().string()) / ("share_verbs_" + std::to_string(getpid()));
        fs::remove_all(root);
        for (const char* f : {"a", "b"}) {
            fs::create_directories(root / f);
            WriteFile(root / f / "config.ini",
                      "[Init]\r\nCurConfig=1\r\n[Config1]\r\nK1=1\r\nK2=2\r\nK3=3\r\nK4=5\r\nK5=4\r\nK6=6\r\nK7=13\r\n"
                      "K8=11\r\nDPI_LEVEL=0\r\nWHEEL_STATUS=0\r\nDPI_SET1=1\r\nDPI_SET_EN1=1\r\nDPI_SET2=2\r\n"
                      "DPI_SET_EN2=1\r\nDPI_SET3=4\r\nDPI_SET_EN3=1\r\nDPI_SET4=0\r\nDPI_SET_EN4=1\r\nLED_STATUS=0\r\n");
        }
        // a: alpha and beta on buttons 3 and 4; b: another alpha first.
        AddMacro("a", "alpha", "A");
        AddMacro("a", "beta", "B");
        AddMacro("b", "alpha", "C");
        // A macro's code on a button is 41 plus its row in the table, rows counted from 0. Alpha
        // went in first (row 0, 41) and beta second (row 1, 42), so the order of the AddMacro
        // calls above matters.
        std::string config = *ReadFile(root / "a" / "config.ini");
        config.replace(config.find("K3=3"), 4, "K3=41");
        config.replace(config.find("K4=5"), 4, "K4=42");
        WriteFile(root / "a" / "config.ini", config);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string Path(const std::string& p) const { return (root / p).string(); }
    void AddMacro(const std::string& folder, const std::string& name, const std::string& key) {
        // m.txt is overwritten by each call. The import appends to the folder's table, creating
        // rows in call order.
        WriteFile(root / "m.txt", MacroText(name, key));
        ASSERT_EQ(RunCtl({"macro", "import", "--file", Path(folder + "/Macro.dat"), Path("m.txt")}).code, 0);
    }
    // Both files as one text, a missing one counting as empty. Comparing it before and after a
    // verb shows a change in either file.
    std::string Files(const std::string& folder) const {
        return ReadFile(root / folder / "config.ini").value_or("") + ReadFile(root / folder / "Macro.dat").value_or("");
    }
    // The verb with a person typing `answer` on its input.
    CtlResult Answered(const std::vector<std::string>& args, const std::string& answer) {
        // The answer is written first and the stream rewound, or the verb would start reading at
        // its end and find no answer. This calls ctl::Run itself because the input stream has to
        // be passed in.
        FILE* in = std::tmpfile();
        std::fputs(answer.c_str(), in);
        std::rewind(in);
        FILE* out = std::tmpfile();
        FILE* err = std::tmpfile();
        const int code = ctl::Run(args, ctl::Io{out, err, nullptr, nullptr, in});
        std::fclose(in);
        return {code, ReadAndClose(out), ReadAndClose(err)};
    }
    fs::path root;
};

// The same file is imported into b unanswered, refused, accepted and then once more with --yes.
// The first two must leave b byte for byte as it was, so the later counts start from b's single
// alpha.
TEST_F(ShareVerbsTest, ExportThenImportIntoATableThatHoldsOtherMacros) {
    const CtlResult exported =
        RunCtl({"profile", "export", "--share", "--config", Path("a/config.ini"), "1", Path("p.kdxprofile")});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.out, "exported profile 1 with 2 macros to " + Path("p.kdxprofile") + "\n");

    // Nobody to answer: nothing changes.
    const std::string before = Files("b");
    // The whole error text is compared, so without an input the question itself is not printed
    // either, only the line that says how to confirm.
    const CtlResult unasked = RunCtl({"profile", "import", "--config", Path("b/config.ini"), Path("p.kdxprofile"), "2"});
    EXPECT_EQ(unasked.code, 1);
    EXPECT_EQ(unasked.err, "kdxctl profile import: nothing changed: not confirmed (--yes confirms)\n");
    // With an input the question goes to the error stream, and the result of an accepted import
    // goes to the output. Only alpha is listed as renamed, since b has no beta yet.
    const CtlResult no = Answered({"profile", "import", "--config", Path("b/config.ini"), Path("p.kdxprofile"), "2"}, "n\n");
    EXPECT_EQ(no.code, 1);
    EXPECT_NE(no.err.find("with 2 macros added to"), std::string::npos) << no.err;
    EXPECT_NE(no.err.find("Added under new names, as their names are taken: alpha (2).\n[y/N] "), std::string::npos);
    EXPECT_EQ(Files("b"), before);

    const CtlResult yes = Answered({"profile", "import", "--config", Path("b/config.ini"), Path("p.kdxprofile"), "2"}, "y\n");
    ASSERT_EQ(yes.code, 0) << yes.err;
    EXPECT_EQ(yes.out, "imported " + Path("p.kdxprofile") +
                           " into profile 2: 2 macros added, 0 already there (added as alpha (2))\n");
    // The codes are rewritten for b's table: alpha (2) is in row 1, so K3 goes from 41 to 42, and
    // beta is in row 2, so K4 goes from 42 to 43. Left as exported, K3 would run b's own alpha.
    const CtlResult shown = RunCtl({"profile", "show", "--config", Path("b/config.ini"), "2"});
    // b's table: its alpha, then alpha (2) and beta.
    EXPECT_NE(shown.out.find("K3=42\nK4=43\n"), std::string::npos) << shown.out;
    EXPECT_NE(RunCtl({"macro", "show", Path("b/Macro.dat")}).out.find("1\talpha (2)\t"), std::string::npos);

    // --yes, into profile 3: both macros are there now.
    const CtlResult again =
        RunCtl({"profile", "import", "--yes", "--config", Path("b/config.ini"), Path("p.kdxprofile"), "3"});
    // The file's alpha is found again as alpha (2), although b also has a macro named alpha with
    // other events. The name alone therefore does not decide what is already there.
    EXPECT_EQ(again.out, "imported " + Path("p.kdxprofile") + " into profile 3: 0 macros added, 2 already there\n");
    EXPECT_FALSE(fs::exists(root / "b" / "config.ini.journal"));
}

// Without --share the file holds the profile only. The import then has no macros to add and
// nothing to renumber codes by.
TEST_F(ShareVerbsTest, TodaysProfileFileGoesOutAndComesInAsBefore) {
    ASSERT_EQ(RunCtl({"profile", "export", "--config", Path("a/config.ini"), "1", Path("plain.ini")}).code, 0);
    const std::string plain = *ReadFile(root / "plain.ini");
    // The section is Config7 whichever profile is exported, here profile 1. The 11 characters are
    // the 9 of the bracketed name plus CR and LF.
    EXPECT_EQ(plain.substr(0, 11), "[Config7]\r\n");
    EXPECT_EQ(plain.find("Macros"), std::string::npos);
    const CtlResult in = RunCtl({"profile", "import", "--yes", "--config", Path("b/config.ini"), Path("plain.ini"), "4"});
    ASSERT_EQ(in.code, 0) << in.err;
    // Its macro codes as they are, as Import Profile has always loaded them.
    EXPECT_NE(RunCtl({"profile", "show", "--config", Path("b/config.ini"), "4"}).out.find("K3=41\nK4=42\n"),
              std::string::npos);
}

// A command that is well formed but cannot be carried out ends with 1 and one exact line; a
// command line with wrong arguments ends with 2.
TEST_F(ShareVerbsTest, WhatIsWrongIsOneLineAndNothingIsWritten) {
    ASSERT_EQ(RunCtl({"backup", "--config", Path("a/config.ini"), Path("a.kdxbackup")}).code, 0);
    ASSERT_EQ(RunCtl({"profile", "export", "--share", "--config", Path("a/config.ini"), "1", Path("p.kdxprofile")}).code,
              0);
    std::string bad = *ReadFile(root / "p.kdxprofile");
    // The replacement is as long as the text it replaces, so the bad value is the only difference
    // from a file that imports.
    bad.replace(bad.find("K2=2"), 4, "K2=x");
    WriteFile(root / "bad.kdxprofile", bad);
    // Eleven more macros in b: beta does not fit.
    for (int i = 0; i < 10; ++i) AddMacro("b", "m" + std::to_string(i), "D");
    // Taken after the table is filled: alpha and m0 to m9 make 11 of 12 macros, which leaves room
    // for 1 while the file brings 2.
    const std::string before = Files("b");
    // The cases that write to b pass --yes, so that the line is about the file or the number and
    // not about a missing confirmation. The --macros case names a folder, which cannot be read as
    // a macro file.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"profile", "import", "--yes", "--config", Path("b/config.ini"), Path("bad.kdxprofile"), "1"},
         "kdxctl profile import: " + Path("bad.kdxprofile") + ": line 10: K2=x is not a number from -999 to 9999\n"},
        {{"profile", "import", "--yes", "--config", Path("b/config.ini"), Path("p.kdxprofile"), "1"},
         "kdxctl profile import: p.kdxprofile brings 2 new macros, but the macro table has room for 1 more (it holds "
         "12). Delete 1 macros, then import it again. Nothing was changed.\n"},
        {{"profile", "import", "--yes", "--config", Path("b/config.ini"), Path("a.kdxbackup"), "1"},
         "kdxctl profile import: " + Path("a.kdxbackup") + " is a backup: kdxctl restore restores it\n"},
        {{"restore", "--yes", "--config", Path("b/config.ini"), Path("p.kdxprofile")},
         "kdxctl restore: " + Path("p.kdxprofile") + " is a shared profile: kdxctl profile import imports it\n"},
        {{"profile", "import", "--yes", "--config", Path("b/config.ini"), Path("missing.kdxprofile"), "1"},
         "kdxctl profile import: cannot read " + Path("missing.kdxprofile") + "\n"},
        {{"profile", "import", "--yes", "--config", Path("b/config.ini"), Path("p.kdxprofile"), "6"},
         "kdxctl profile import: bad profile number '6' (1..5)\n"},
        {{"restore", "--yes", "--config", Path("b/config.ini"), "--macros", Path("b"), Path("a.kdxbackup")},
         "kdxctl restore: cannot read " + Path("b") + "\n"},
        {{"backup", "--config", Path("none/config.ini"), Path("x.kdxbackup")},
         "kdxctl backup: cannot read " + Path("none/config.ini") + "\n"},
    };
    for (const auto& c : cases) {
        const CtlResult r = RunCtl(c.args);
        EXPECT_EQ(r.code, 1) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(Files("b"), before) << c.err;
    }
    // In turn: an option that belongs to import, one that belongs to export, no file, two files,
    // and --config without its value.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"profile", "export", "--yes", "1", "f"}, {"profile", "import", "--share", "f", "1"}, {"backup"},
             {"restore", "a", "b"}, {"backup", "--config"}}) {
        EXPECT_EQ(RunCtl(args).code, 2) << args[0];
    }
    // The failed backup of the folder "none" must not leave an output file.
    EXPECT_FALSE(fs::exists(root / "x.kdxbackup"));
}

TEST_F(ShareVerbsTest, RestoreAsksAndReplacesTheMacrosToo) {
    ASSERT_EQ(RunCtl({"backup", "--config", Path("a/config.ini"), Path("a.kdxbackup")}).code, 0);
    // A capital Y confirms as well as the small y of the import test.
    const CtlResult r = Answered({"restore", "--config", Path("b/config.ini"), Path("a.kdxbackup")}, "Y\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Restore a.kdxbackup (backed up "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "restored " + Path("a.kdxbackup") + ": profile 1 in use, 2 macros, 0 application rules\n");
    // Restore replaces where import adds: b's own alpha is gone and the table is a's. The codes 41
    // and 42 can therefore stay as they are, and profile 1 reads the same in both folders.
    EXPECT_EQ(RunCtl({"macro", "show", Path("b/Macro.dat")}).out, RunCtl({"macro", "show", Path("a/Macro.dat")}).out);
    EXPECT_EQ(RunCtl({"profile", "show", "--config", Path("b/config.ini"), "1"}).out,
              RunCtl({"profile", "show", "--config", Path("a/config.ini"), "1"}).out);
}

}  // namespace
}  // namespace kdx
