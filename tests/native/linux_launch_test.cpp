// What the Linux agent starts for the calculator, command prompt, "My
// Computer" and lock functions, and the spawner that starts it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/utf8.h"
#include "fakes/fake_spawner.h"
#include "fakes/memory_profile_file.h"
#include "fakes/text_profile_file.h"
#include "platform/linux/spawn_linux.h"
#include "platform/linux_launch.h"

namespace kdx {
namespace {

using Words = std::vector<std::string>;

// A row holds either the words expected or nullopt for a command that cannot be split, such as an
// unclosed quote or a final backslash. That is a different answer from an empty or blank command,
// which splits into an empty list.
TEST(SplitCommandLineTest, SplitsByTheDocumentedRule) {
    struct Case {
        const char* command;
        std::optional<Words> words;
    };
    const Case cases[] = {
        {"gnome-calculator", Words{"gnome-calculator"}},
        {"  konsole \t -e  htop ", Words{"konsole", "-e", "htop"}},
        {"", Words{}},
        {" \t ", Words{}},
        {"'/opt/My Calc/calc' --new", Words{"/opt/My Calc/calc", "--new"}},
        {"'a\\b \"c\"'", Words{"a\\b \"c\""}},
        {"\"say \\\"hi\\\" \\\\ \\n\"", Words{"say \"hi\" \\ \\n"}},
        {"--title=\"My term\" x", Words{"--title=My term", "x"}},
        {"/opt/My\\ Term/term", Words{"/opt/My Term/term"}},
        {"'' \"\"", Words{"", ""}},
        {"echo $HOME ~ * | > x", Words{"echo", "$HOME", "~", "*", "|", ">", "x"}},
        {"'unclosed", std::nullopt},
        {"\"unclosed \\\"", std::nullopt},
        {"ends in \\", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(SplitCommandLine(c.command), c.words);
    }
}

// The last part of the path decides, whatever its case and its folder, and it must match to the
// end: calc.exe.bak names no program.
TEST(HostProgramTest, TheListenersWindowsCommandsMeanTheLinuxPrograms) {
    struct Case {
        const wchar_t* command;
        std::optional<HostProgram> program;
    };
    const Case cases[] = {
        {L"\"\\calc.exe\"", HostProgram::Calculator},  // with the Linux launcher's empty system folder
        {L"\"C:\\Windows\\system32\\CALC.EXE\"", HostProgram::Calculator},
        {L"cmd.exe", HostProgram::Terminal},
        {L"\"\\cmd.exe\"", HostProgram::Terminal},
        {L"\"\\notepad.exe\"", std::nullopt},
        {L"\"\\calc.exe.bak\"", std::nullopt},
        {L"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.command));
        EXPECT_EQ(HostProgramOfCommand(c.command), c.program);
    }
    // The folder id is in lower case here and in upper case in the launcher test below, so both
    // spellings must lead to the file browser.
    EXPECT_EQ(HostProgramOfFolder(L"::{20d04fe0-3aea-1069-a2d8-08002b30309d}"), HostProgram::FileBrowser);
    EXPECT_EQ(HostProgramOfFolder(L"C:\\"), std::nullopt);
}

TEST(PlanLaunchTest, ConfiguredCommandElseTheFirstDefaultOnPath) {
    // The returned function keeps its own copy of the set. A reference to the parameter would
    // dangle as soon as onPath returns.
    auto onPath = [](std::set<std::string> found) {
        return [found](const std::string& name) { return found.count(name) != 0; };
    };
    struct Case {
        const char* name;
        HostProgram which;
        const char* configured;
        std::set<std::string> path;
        Words argv;
        const char* problemMentions;
    };
    // A configured command is taken without asking whether it is on PATH: qalculate-gtk is not in
    // its row's set and is still planned. A blank setting, here one space, counts as none. With no
    // usable command argv stays empty and the problem names the setting to fill in.
    const Case cases[] = {
        {"configured wins", HostProgram::Calculator, "qalculate-gtk --new", {"gnome-calculator"},
         {"qalculate-gtk", "--new"}, nullptr},
        {"first of the list on PATH", HostProgram::Calculator, "", {"xcalc", "kcalc"}, {"kcalc"}, nullptr},
        {"distribution's terminal first", HostProgram::Terminal, " ", {"xterm", "x-terminal-emulator"},
         {"x-terminal-emulator"}, nullptr},
        {"file browser is xdg-open of home", HostProgram::FileBrowser, "", {}, {"xdg-open", "/home/player"},
         nullptr},
        {"configured file browser", HostProgram::FileBrowser, "nautilus --new-window", {},
         {"nautilus", "--new-window"}, nullptr},
        {"nothing on PATH", HostProgram::Terminal, "", {"bash"}, {}, "Terminal= in the [Linux] section"},
        {"bad quoting", HostProgram::Calculator, "'calc", {"kcalc"}, {}, "Calculator= in the [Linux] section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchPlan plan = PlanLaunch(c.which, c.configured, onPath(c.path), "/home/player");
        EXPECT_EQ(plan.argv, c.argv);
        // A null problemMentions means that the plan must report no problem at all, so a usable
        // command with a stray message fails too.
        if (c.problemMentions) EXPECT_NE(plan.problem.find(c.problemMentions), std::string::npos) << plan.problem;
        else EXPECT_EQ(plan.problem, "");
    }
}

TEST(LinuxLauncherTest, ReadsTheLinuxSectionAtEachLaunchAndTellsFailures) {
    fakes::FakeSpawner spawner;
    spawner.onPath = {"gnome-calculator"};
    fakes::MemoryProfileFile files;
    const std::wstring config = L"/cfg/config.ini";
    std::vector<std::string> told;
    LinuxLauncher launcher(spawner, files, config, [&told](const std::string& t) { told.push_back(t); });

    launcher.StartProgram(L"\"" + launcher.SystemFolder() + L"\\calc.exe\"", 5);
    // Written after the launcher was built and has launched once: the second start must find the
    // new command, so nothing read at the first launch may be kept.
    files.Write(config, L"Linux", L"Calculator", L"qalc -i");
    launcher.StartProgram(L"\"\\calc.exe\"", 5);
    launcher.LockWorkstation();
    EXPECT_EQ(spawner.Spawned(), (std::vector<Words>{{"gnome-calculator"}, {"qalc", "-i"}, {"loginctl", "lock-session"}}));
    EXPECT_TRUE(told.empty());

    // From here the spawner refuses every start. The launcher has no result to hand back, so the
    // failure must reach the callback, with the words of the command and the system's text for the
    // error.
    spawner.spawnError = ENOENT;
    launcher.OpenShellFolder(L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("xdg-open, /home/player"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(std::strerror(ENOENT)), std::string::npos) << told[0];
}

// A [Linux] value loses its quotes only when it lies wholly inside one
// pair; otherwise they are the command's own quoting. Read from config.ini by
// the program's own profile-file reader (as kdxctl run reads it).
TEST(LinuxLauncherTest, AValueLosesItsQuotesOnlyWhenWhollyInsideOnePair) {
    struct Case {
        const char* value;
        Words argv;
    };
    // The first row begins and ends with a quote, but not of the same pair. Taking those two off
    // would leave /opt/My Term/term' -e 'top and split it in the wrong places. The bare '/opt/My
    // Term/term' does lose its pair and so falls apart at the space; a path with a space needs a
    // second pair inside the first, as in the row after it.
    const Case cases[] = {
        {"'/opt/My Term/term' -e 'top'", {"/opt/My Term/term", "-e", "top"}},
        {"\"xterm\" -e \"htop\"", {"xterm", "-e", "htop"}},
        {"\"konsole --workdir /tmp\"", {"konsole", "--workdir", "/tmp"}},
        {"'/opt/My Term/term'", {"/opt/My", "Term/term"}},
        {"'\"/opt/My Term/term\"'", {"/opt/My Term/term"}},
        {"\"say \\\"hi\\\"\"", {"say", "\"hi\""}},
        {"'a'b'c'", {"abc"}},
        {"'a' 'b'", {"a", "b"}},
        {"/opt/My\\ Term/term", {"/opt/My Term/term"}},
        // A file written on Linux is UTF-8: its bytes are the command's.
        {"'/opt/caf\xC3\xA9/term'", {"/opt/caf\xC3\xA9/term"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        fakes::FakeSpawner spawner;
        fakes::TextProfileFile files;
        const std::wstring config = L"/cfg/config.ini";
        // The value goes in as file text, not through Write, so that the reader's own handling of
        // quotes is part of what is tested.
        files.Put(config, std::string("[Linux]\nTerminal=") + c.value + "\n");
        std::vector<std::string> told;
        LinuxLauncher launcher(spawner, files, config, [&told](const std::string& t) { told.push_back(t); });
        launcher.StartProgram(L"cmd.exe", 5);
        EXPECT_EQ(spawner.Spawned(), std::vector<Words>{c.argv});
        EXPECT_TRUE(told.empty());
    }
}

// Gives each test an empty folder named after it and puts PATH back afterwards. PATH belongs to
// the whole process, so a changed one would reach the tests that run later.
class SpawnerTest : public ::testing::Test {
protected:
    SpawnerTest() {
        const char* base = std::getenv("KDX_TEST_TMP");
        dir = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
              ("spawn_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A file left by an earlier run would let the wait for the touched file succeed before the
        // program has done anything.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
    }
    ~SpawnerTest() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string oldPath;
};

TEST_F(SpawnerTest, StartsDetachedWithoutAShellAndLeavesNoChild) {
    linux_input::ProcessSpawnerLinux spawner;
    // The spaces and the semicolon would break this name into several words and a second command
    // if a shell saw it.
    const std::filesystem::path made = dir / "made by touch; not a shell";
    ASSERT_EQ(spawner.Spawn({"touch", made.string()}), 0);
    // Spawn does not wait for the program to finish, so the file may appear later. The loop gives
    // it up to 500 times 10 ms, about five seconds, and leaves early once the file is there.
    for (int i = 0; i < 500 && !std::filesystem::exists(made); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(made)) << "the whole argument is one file name";
    // The intermediate child was waited for and the program itself belongs
    // to init: nothing of ours is left to reap.
    errno = 0;
    // With WNOHANG a child still running would give 0 and an ended one its process id. Only a
    // process without any children gets -1 and ECHILD, so a child left over by other code in this
    // test program would fail here as well.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    EXPECT_EQ(spawner.Spawn({"kdx-no-such-program"}), ENOENT);
    EXPECT_EQ(spawner.Spawn({}), EINVAL);
}

TEST_F(SpawnerTest, ThePathIsSearchedButNeverTheCurrentFolder) {
    const std::filesystem::path tool = dir / "kdx-tool";
    std::ofstream(tool) << "#!/bin/sh\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    std::ofstream(dir / "kdx-plain") << "not executable\n";
    const std::filesystem::path old = std::filesystem::current_path();
    // The tool now lies in the current folder, so a search that looked there would find it.
    std::filesystem::current_path(dir);
    ::setenv("PATH", ":/nonexistent", 1);
    // The PATH just set begins with an empty entry, which by the usual Unix rule stands for the
    // current folder. The search must pass over it.
    EXPECT_EQ(linux_input::FindExecutable("kdx-tool"), "");
    ::setenv("PATH", ("/nonexistent:" + dir.string()).c_str(), 1);
    EXPECT_EQ(linux_input::FindExecutable("kdx-tool"), tool.string());
    EXPECT_EQ(linux_input::FindExecutable("kdx-plain"), "");
    // A name with a slash is a path already: it comes back unchanged and PATH, which does not hold
    // it in that form, plays no part.
    EXPECT_EQ(linux_input::FindExecutable("./kdx-tool"), "./kdx-tool");
    // Leave the folder before the fixture's destructor deletes it, or later tests would run in a
    // current folder that is gone.
    std::filesystem::current_path(old);
}

}  // namespace
}  // namespace kdx
