// The start-up order and the close sequence, with the simulated mouse and a
// real program folder in a temporary directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/program.h"
#include "app/startup.h"
#include "config/config_store.h"
#include "config/profile_file.h"
#include "device/simulated_mouse.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input.h"
#include "fakes/fake_threads.h"
#include "fakes/fake_ui.h"

namespace kdx {
namespace {

namespace fs = std::filesystem;

class RecordingWindow : public MainWindowSteps {
public:
    std::vector<std::string> steps;
    void AddAboutCommand() override { steps.push_back("about"); }
    void SetBigIcon() override { steps.push_back("icon"); }
    void SetTitle(const std::wstring& title) override { steps.push_back(title == L"KORVIX3" ? "title" : "wrong-title"); }
    void ShapeWindow() override { steps.push_back("shape"); }
    void LoadContextMenu() override { steps.push_back("menu154"); }
    void LoadTrayMenu() override { steps.push_back("menu157"); }
    void RemoveTrayIcon() override { steps.push_back("tray-delete"); }
    void DestroyWindow() override { steps.push_back("destroy"); }
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kdx-startup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "skins");
        for (const char* name : {"skin_main_en.ini", "skin_color_en.ini", "skin_advance_en.ini", "LBWarning_en.ini"})
            Write(dir / "skins" / name, "[BUTTONPOS]\n0=a,1,2,3,4,Cap,z\n");
        Write(dir / "config.ini",
              "[Init]\nCurConfig=1\n[Config1]\nK1=1\nK2=2\nK3=3\nK4=5\nK5=4\nK6=6\nK7=13\nK8=11\nDPI_LEVEL=0\n"
              "WHEEL_STATUS=0\nDPI_SET1=1\nDPI_SET_EN1=1\nDPI_SET2=2\nDPI_SET_EN2=1\nDPI_SET3=4\nDPI_SET_EN3=1\n"
              "DPI_SET4=0\nDPI_SET_EN4=1\nLED_STATUS=0\n");
        Write(dir / "Macro.dat", "[Macros]\nmacroNum=0\n");
        program.ports = {&files, &mouse, &input, nullptr, &clock, &threads, &ui};
        program.paths.appDir = dir.wstring();
    }
    void TearDown() override { fs::remove_all(dir); }
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::vector<std::string> Reports() {
        std::vector<std::string> lines;
        for (const ReportBytes& r : mouse.FeatureReports()) lines.push_back(FormatReportLine(r.data(), r.size()));
        return lines;
    }

    fs::path dir;
    PortableProfileFile files;
    SimulatedMouse mouse;
    fakes::FakeInput input;
    fakes::FakeClock clock;
    fakes::FakeThreads threads;
    fakes::FakeUi ui;
    Program program;
    RecordingWindow window;
};

TEST_F(StartupTest, RunsInOrderAndPushesTheCurrentProfile) {
    ASSERT_TRUE(RunStartup(program, window));
    EXPECT_EQ(window.steps, (std::vector<std::string>{"about", "title", "shape", "menu154", "menu157", "icon"}));
    // The saver, the listener at the highest priority, then the prompt
    // blink; the push finds that blink running and starts no second one.
    EXPECT_EQ(threads.Priorities(),
              (std::vector<ThreadPriority>{ThreadPriority::Normal, ThreadPriority::Highest, ThreadPriority::Normal}));
    EXPECT_TRUE(program.saves.Served());
    EXPECT_EQ(program.config.currentProfile, 1);
    EXPECT_EQ(program.paths.configPath, dir.wstring() + L"\\config.ini");
    EXPECT_EQ(program.paths.macroPath, dir.wstring() + L"\\Macro.dat");
    EXPECT_TRUE(ui.Messages().empty());
    const std::vector<std::string> expected = {"07 10 01 01", "07 10 02 02", "07 10 03 03", "07 10 05 05", "07 10 04 04",
                                               "07 10 06 1F", "07 10 09 09", "07 10 07 07", "07 11 00 00", "07 09 00 90"};
    EXPECT_EQ(Reports(), expected);
}

// The window is shown between the two parts: everything it draws but the
// connection is read by then, and nothing has gone to the mouse yet.
TEST_F(StartupTest, TheWindowsPartReadsEverythingAndTheConnectionPushes) {
    bool push = false;
    ASSERT_TRUE(RunStartupToWindow(program, window, &push));
    EXPECT_TRUE(push);
    EXPECT_EQ(window.steps, (std::vector<std::string>{"about", "title", "shape", "menu154", "menu157"}));
    EXPECT_EQ(program.config.currentProfile, 1);
    EXPECT_EQ(program.skin.mainButtons[0].caption, L"Cap");
    EXPECT_EQ(program.paths.macroPath, dir.wstring() + L"\\Macro.dat");
    EXPECT_EQ(program.device.devicePresent, 0);
    EXPECT_TRUE(Reports().empty());
    FinishStartup(program, window, push);
    EXPECT_EQ(window.steps.back(), "icon");
    EXPECT_EQ(program.device.devicePresent, 1);
    EXPECT_EQ(Reports().size(), 10u);
}

TEST_F(StartupTest, ABlinkThreadThatCannotStartLeavesNoRunningFlag) {
    threads.refuse = true;
    ASSERT_TRUE(RunStartup(program, window));
    EXPECT_EQ(program.config.activation.blinkThreadRunning, 0) << "the main page shown again must start one";
    EXPECT_EQ(program.config.activation.blinkThreadStarted, 0) << "the next push must start one";
}

TEST_F(StartupTest, WithoutTheMouseItStartsAllTheSameAndKeepsThePushForIt) {
    mouse.Unplug();
    ASSERT_TRUE(RunStartup(program, window));
    EXPECT_TRUE(ui.Messages().empty()) << "no mouse is not an error";
    EXPECT_EQ(window.steps, (std::vector<std::string>{"about", "title", "shape", "menu154", "menu157", "icon"}))
        << "the window stays";
    EXPECT_EQ(program.device.devicePresent, 0);
    EXPECT_TRUE(Reports().empty());
    EXPECT_GE(mouse.RegisterCount(), 1) << "the window hears of the mouse's arrival";
    // The push happened for the model and the files: what it would have
    // sent is kept for the mouse.
    EXPECT_EQ(program.device.lastPush.size(), 10u);
    EXPECT_EQ(program.config.activation.activationButton, 6);
}

TEST(StartOptionsTest, TheTraySwitch) {
    struct Case {
        const wchar_t* commandLine;
        bool tray;
    };
    const Case cases[] = {
        {L"KDX_Lumo.exe", false},
        {L"\"C:\\Program Files\\KDX_Lumo\\KDX_Lumo.exe\" /tray", true},
        {L"\"C:\\Users\\me\\AppData\\Local\\Programs\\KDX_Lumo\\KDX_Lumo.exe\"  /TRAY ", true},
        {L"KDX_Lumo.exe -Tray", true},
        {L"KDX_Lumo.exe /tray2", false},
        {L"KDX_Lumo.exe /tra", false},
        {L"KDX_Lumo.exe \"/tray\"", true},
        {L"KDX_Lumo.exe tray", false},
        {L"C:\\tray\\KDX_Lumo.exe", false},               // the program's own path is no switch
        {L"\"C:\\odd /tray dir\\KDX_Lumo.exe\"", false},
        {L"KDX_Lumo.exe /other /tray", true},
        {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine, c.commandLine + std::wcslen(c.commandLine)));
        EXPECT_EQ(ParseCommandLine(c.commandLine).tray, c.tray);
    }
}

TEST_F(StartupTest, AnImportACrashCutShortIsCompletedBeforeAnythingIsRead) {
    // The journal of an import: Macro.dat had not got its macro yet, nor
    // config.ini the profile that plays it.
    Write(dir / "config.ini.journal", "KDX_Lumo journal\nfile=Macro.dat\nMacros\tmacroNum\t1\nMacros\t0\t" +
                                          std::string(3192, '0') + "\nfile=config.ini\nConfig1\tK3\t41\nend\n");
    NativeFileStore store;
    program.ports.store = &store;
    ASSERT_TRUE(RunStartup(program, window));
    EXPECT_EQ(program.config.settings.keyFunction[2], 41);
    EXPECT_EQ(program.macros.macroCount, 1);
    EXPECT_FALSE(fs::exists(dir / "config.ini.journal"));
}

TEST_F(StartupTest, MissingSkinFileEndsBeforeAnythingElseIsRead) {
    fs::remove(dir / "skins" / "skin_main_en.ini");
    EXPECT_FALSE(RunStartup(program, window));
    EXPECT_EQ(ui.Messages(), std::vector<std::wstring>{TEXT_FILE_MISSING});
    EXPECT_EQ(window.steps.back(), "destroy");
    EXPECT_EQ(program.config.currentProfile, 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(StartupTest, AConfigThatCannotBeReadIsNeitherPushedNorSaved) {
    fs::remove(dir / "config.ini");
    fs::create_directory(dir / "config.ini");  // there, and unreadable
    ASSERT_TRUE(RunStartup(program, window));
    program.saves.RunQueued();
    EXPECT_EQ(ui.Messages(), std::vector<std::wstring>{ReadFailedText(dir.wstring() + L"\\config.ini")});
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(program.saves.Pending(), 0u);
    EXPECT_TRUE(fs::is_directory(dir / "config.ini"));
}

TEST_F(StartupTest, CloseSequenceSendsTheReleaseReportLast) {
    ASSERT_TRUE(RunStartup(program, window));
    program.saves.RunQueued();  // the saver thread, which these fakes never start
    mouse.ClearReports();
    window.steps.clear();
    RunCloseSequence(program, window);
    EXPECT_EQ(Reports(), std::vector<std::string>{"07 20 00 00"});
    EXPECT_EQ(window.steps, (std::vector<std::string>{"tray-delete", "destroy"}));
}

// The process ends right after the close sequence: a save sealed before it
// (a DPI press a moment earlier) must be on the disk by then, however slow.
class SlowStore : public NativeFileStore {
public:
    Result WriteTemp(const std::wstring& path, const std::string& bytes) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return NativeFileStore::WriteTemp(path, bytes);
    }
};

TEST_F(StartupTest, CloseSequenceWaitsForTheSavesOnTheirWay) {
    SlowStore store;
    PortableProfileFile slowFiles(store);
    fakes::FakeThreads saverThread(fakes::FakeThreads::Mode::Real);
    program.ports.files = &slowFiles;
    program.paths.configPath = dir.wstring() + L"\\config.ini";
    program.config.settings.dpiLevel = 3;
    ASSERT_TRUE(program.saves.StartSaver(saverThread));
    SaveDpiLevel(program, program.paths.configPath, 1);
    RunCloseSequence(program, window);
    // Straight from the disk, not through the file layer (which would wait
    // for a write in progress).
    std::ifstream in(dir / "config.ini", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("DPI_LEVEL=3"), std::string::npos);
    program.saves.Stop();
}

}  // namespace
}  // namespace kdx
