// Saves from the threads that must never wait: the listener and the window's
// thread seal and hand over, one saver thread commits in order; a DPI press
// reaches the mouse whatever the disk does; a profile that cannot be read
// changes nothing; a save goes to the profile its values were taken from; the
// save-failure box comes once per episode of each file.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/auto_profile.h"
#include "app/carry_out.h"
#include "app/factory_reset.h"
#include "base/save_failure.h"
#include "config/config_store.h"
#include "config/profile_file.h"
#include "device/listener.h"
#include "device/push.h"
#include "device_fixture.h"
#include "fakes/fake_ui.h"
#include "fakes/macro_page_view.h"
#include "fakes/text_profile_file.h"

namespace kdx {
namespace {

using testing::DeviceWorld;
using testing::Input;
using namespace std::chrono_literals;

// Files in memory whose replacements can be held at the door: while closed,
// a commit waits inside ReplaceByTemp until the test opens it.
class GateStore : public fakes::MemoryFileStore {
public:
    Result ReplaceByTemp(const std::wstring& path) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        lock.unlock();
        return MemoryFileStore::ReplaceByTemp(path);
    }
    void Close() {
        std::lock_guard<std::mutex> guard(mutex_);
        open_ = false;
    }
    void Open() {
        std::lock_guard<std::mutex> guard(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits until a commit has come to the closed door.
    bool WaitForArrival(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return arrived_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int arrived_ = 0;
};

const std::string PROFILES =
    "[Init]\r\nCurConfig=1\r\n"
    "[Config1]\r\nK1=1\r\nK2=2\r\nK3=3\r\nK4=5\r\nK5=4\r\nK6=6\r\nK7=40\r\nK8=11\r\nDPI_LEVEL=0\r\nWHEEL_STATUS=0\r\n"
    "DPI_SET1=1\r\nDPI_SET_EN1=1\r\nDPI_SET2=2\r\nDPI_SET_EN2=1\r\nDPI_SET3=4\r\nDPI_SET_EN3=1\r\nDPI_SET4=0\r\n"
    "DPI_SET_EN4=1\r\nLED_STATUS=0\r\n"
    "[Config2]\r\nK1=1\r\nK2=19\r\nK3=3\r\nK4=19\r\nK5=4\r\nK6=6\r\nK7=40\r\nK8=11\r\nDPI_LEVEL=2\r\nWHEEL_STATUS=1\r\n"
    "DPI_SET1=3\r\nDPI_SET_EN1=1\r\nDPI_SET2=2\r\nDPI_SET_EN2=1\r\nDPI_SET3=4\r\nDPI_SET_EN3=1\r\nDPI_SET4=0\r\n"
    "DPI_SET_EN4=1\r\nLED_STATUS=2\r\n"
    "[CfgReset2]\r\nK1=1\r\n[CfgReset3]\r\nK1=1\r\n[CfgReset4]\r\nK1=1\r\n[CfgReset5]\r\nK1=1\r\n";

// The device world on the real profile-file layer over a store in memory,
// with config.ini holding profiles 1 (button 6: DPI cycle, button 7: next
// profile) and 2, pushed once and the driver active.
struct SaverWorld {
    explicit SaverWorld(int profile = 1) {
        w.program.ports.files = &files;
        store.Put(w.program.paths.configPath, PROFILES);
        w.Start(FactoryProfile1(), profile);
        EXPECT_TRUE(LoadProfile(w.program, w.program.paths.configPath, profile, false));
        ApplyConfiguration(w.program);
        w.program.saves.RunQueued();
        w.program.config.activation.driverActive = 1;
        w.mouse.ClearReports();
    }
    ~SaverWorld() { w.program.saves.Stop(); }
    void Press(int button) {
        w.mouse.InjectInput(Input(6, static_cast<uint8_t>(0xF0 + physicalButtonId[button - 1])));
        ListenerStep(w.program);
    }
    std::string Config() { return store.Bytes(w.program.paths.configPath).value_or(""); }
    std::wstring Value(const std::wstring& section, const std::wstring& key) {
        return files.Read(w.program.paths.configPath, section, key, 10);
    }

    DeviceWorld w;
    GateStore store;
    PortableProfileFile files{store};
    fakes::FakeThreads saverThread{fakes::FakeThreads::Mode::Real};
    fakes::FakeUi ui;  // answers file dialogs
};

TEST(SaverTest, ADpiPressReachesTheMouseWhileACommitWaitsForTheDisk) {
    SaverWorld s;
    ASSERT_TRUE(s.w.program.saves.StartSaver(s.saverThread));
    s.store.Close();
    // On the listener's own thread, as in the program; it must not wait.
    auto presses = std::async(std::launch::async, [&] {
        for (int i = 0; i < 3; ++i) s.Press(6);
    });
    ASSERT_TRUE(s.store.WaitForArrival(1));
    const bool returned = presses.wait_for(5s) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the listener waited for the disk";
    EXPECT_EQ(s.w.ReportLines(), (std::vector<std::string>{"07 09 01 A0", "07 09 02 C0", "07 09 03 80"}));
    s.store.Open();
    presses.wait();
    ASSERT_TRUE(s.w.program.saves.Flush(5000));
    EXPECT_EQ(s.Value(L"Config1", L"DPI_LEVEL"), L"3") << "the last press's level is the one saved";
    EXPECT_TRUE(s.w.ui.Posted().empty());
}

TEST(SaverTest, ALoadRightAfterASaveReadsWhatWasSaved) {
    SaverWorld s;
    fakes::FakeThreads notYetScheduled;  // the saver has not got to it yet
    ASSERT_TRUE(s.w.program.saves.StartSaver(notYetScheduled));
    {
        std::lock_guard<std::recursive_mutex> guard(s.w.program.lock);
        s.w.program.config.settings.keyFunction[0] = 33;
    }
    ASSERT_TRUE(SaveCurrentProfile(s.w.program));
    ASSERT_EQ(s.w.program.saves.Pending(), 1u);
    ASSERT_TRUE(SelectProfile(s.w.program, 2));
    ASSERT_TRUE(SelectProfile(s.w.program, 1));
    EXPECT_EQ(s.w.program.config.settings.keyFunction[0], 33);
    s.w.program.saves.RunQueued();  // the saver's commit finds it done
    EXPECT_EQ(s.w.program.saves.Pending(), 0u);
    EXPECT_TRUE(s.w.ui.Posted().empty());
}

// Through the user's paths: the next-profile button (listener), the
// automatic switch, a profile button, import, the reset and the discard,
// each on a config.ini that is there and cannot be read.
TEST(FailedReadTest, LoadingAProfileThatCannotBeReadChangesNothing) {
    class NoWindow : public MainWindowView {
    public:
        void RepaintWindow() override {}
        void RepaintRegion() override {}
        void PaintNow() override {}
        void MoveWindow(Point) override {}
        void Minimise(Point) override {}
        void HideToTray() override { hidden = true; }
        void OpenFunctionMenu(int) override {}
        void DestroyFunctionMenu() override {}
        void ToggleRecording() override {}
        void StartPromptBlink() override {}
        void StartColorPreview() override {}
        void CreateMacroControls() override {}
        void DestroyMacroControls() override {}
        MacroPageView& MacroPage() override { return page; }
        fakes::MacroPageFake page;
        bool hidden = false;
    };
    const struct {
        const char* name;
        std::function<void(SaverWorld&, NoWindow&)> run;
    } cases[] = {
        {"next-profile button", [](SaverWorld& s, NoWindow&) { s.Press(7); }},
        {"automatic switch", [](SaverWorld& s, NoWindow&) { EXPECT_FALSE(SwitchToProfile(s.w.program, 2)); }},
        {"profile button", [](SaverWorld& s, NoWindow& v) { CarryOut(s.w.program, v, {{Step::LoadProfile, 2}}); }},
        {"import", [](SaverWorld& s, NoWindow&) {
             s.w.program.ports.ui = &s.ui;
             s.ui.QueueDialogAnswer(s.w.program.paths.configPath);
             ImportProfile(s.w.program);
         }},
        {"factory reset", [](SaverWorld& s, NoWindow&) { RestoreFactoryDefaults(s.w.program); }},
        {"discard and hide", [](SaverWorld& s, NoWindow& v) {
             CarryOut(s.w.program, v, {{Step::DiscardEdits}, {Step::HideToTray}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaverWorld s;
        NoWindow view;
        const ProfileSettings before = s.w.program.config.settings;
        const int profileBefore = s.w.program.config.currentProfile;
        const std::string file = s.Config();
        s.store.FailReads(s.w.program.paths.configPath);
        c.run(s, view);
        c.run(s, view);
        s.w.program.saves.RunQueued();
        EXPECT_TRUE(s.w.program.config.settings == before);
        EXPECT_EQ(s.w.program.config.currentProfile, profileBefore);
        EXPECT_TRUE(s.w.mouse.FeatureReports().empty()) << "nothing pushed";
        EXPECT_EQ(s.Config(), file) << "nothing saved";
        std::vector<std::wstring> told{ReadFailedText(s.w.program.paths.configPath)};
        // The discard saves the level in use first: that save cannot read the file either.
        if (c.name == std::string("discard and hide"))
            told.insert(told.begin(), SaveFailedText(s.w.program.paths.configPath));
        const std::vector<std::wstring> shown = c.name == std::string("import") ? s.ui.Messages() : s.w.ui.Posted();
        EXPECT_EQ(shown, told) << "told once";

        // Readable again: the same path works, and a later failure is told anew.
        s.store.FailReads(s.w.program.paths.configPath, false);
        if (c.name == std::string("profile button")) {
            c.run(s, view);
            EXPECT_EQ(s.w.program.config.currentProfile, 2);
            EXPECT_EQ(s.w.program.config.settings.wheelStatus, 1);
        }
    }
}

TEST(SaverTest, ADpiSaveGoesToTheProfileItsLevelWasTakenFrom) {
    SaverWorld s;
    // Another thread switches the profile as soon as the press has stepped:
    // the save of the press still belongs to profile 1.
    s.w.program.hooks.dpiChangedByMouse = [&](int) { SelectProfile(s.w.program, 2); };
    s.Press(6);
    s.w.program.saves.RunQueued();
    EXPECT_EQ(s.Value(L"Config1", L"DPI_LEVEL"), L"1");
    EXPECT_EQ(s.Value(L"Config2", L"DPI_LEVEL"), L"2");
}

TEST(SaverTest, TheNextProfileButtonNeverShowsABoxOnTheListenersThread) {
    SaverWorld s;
    s.Press(7);  // to profile 2, whose buttons 2 and 4 hold the withdrawn code 19
    EXPECT_EQ(s.w.program.config.currentProfile, 2);
    EXPECT_TRUE(s.w.ui.Boxes().empty());
    EXPECT_EQ(s.w.ui.Posted(),
              (std::vector<std::wstring>{TEXT_COLOR_PICK_WITHDRAWN, TEXT_COLOR_PICK_WITHDRAWN}));
    EXPECT_EQ(s.w.ReportLines().size(), 10u);
}

// A read-only config.ini and twenty presses that cycle through every level,
// coming back to the stored one (a save that changes nothing) again and
// again: one box for the episode; once the file is written again, the next
// refusal is a new one.
TEST(SaveEpisodeTest, ACycleOfDpiPressesOnAReadOnlyConfigShowsOneBox) {
    SaverWorld s;
    ASSERT_TRUE(s.w.program.saves.StartSaver(s.saverThread));
    s.store.MakeReadOnly(s.w.program.paths.configPath);
    for (int i = 0; i < 20; ++i) {
        s.Press(6);
        // Some commits alone, some together.
        if (i % 3 == 0) {
            ASSERT_TRUE(s.w.program.saves.Flush(5000));
        }
    }
    ASSERT_TRUE(s.w.program.saves.Flush(5000));
    EXPECT_EQ(s.w.ui.Posted(), std::vector<std::wstring>{SaveFailedText(s.w.program.paths.configPath)});
    EXPECT_EQ(s.w.mouse.FeatureReports().size(), 20u);

    s.store.MakeReadOnly(s.w.program.paths.configPath, false);
    s.Press(6);
    ASSERT_TRUE(s.w.program.saves.Flush(5000));
    EXPECT_EQ(s.Value(L"Config1", L"DPI_LEVEL"), L"1");
    s.store.MakeReadOnly(s.w.program.paths.configPath);
    s.Press(6);
    ASSERT_TRUE(s.w.program.saves.Flush(5000));
    EXPECT_EQ(s.w.ui.Posted().size(), 2u);
}

}  // namespace
}  // namespace kdx
