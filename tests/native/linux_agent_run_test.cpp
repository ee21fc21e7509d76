// kdxctl run end to end, in-process on real threads, against a fake sysfs
// tree and hidraw nodes, a fake uinput and a fake spawner: the push, the
// activation, the buttons, unplug and replug, and the stop.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "agent.h"
#include "device/hidraw_bus.h"
#include "device/reapply.h"
#include "device/simulated_mouse.h"
#include "fakes/fake_agent.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_spawner.h"
#include "fakes/fake_uinput.h"
#include "kdxctl_runner.h"
#include "linux/agent_linux.h"
// Last: it defines KEY_UP and the like as macros.
#include <linux/input-event-codes.h>

namespace kdx {
namespace {

using fakes::KeyStep;
using testing_ctl::CtlResult;
using testing_ctl::RunCtl;
using Lines = std::vector<std::string>;

const std::string POINTER_NODE = "/dev/hidraw0";
const std::string VENDOR_NODE = "/dev/hidraw1";

std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Lines Split(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class AgentRunTest : public ::testing::Test {
protected:
    AgentRunTest() : host(nodes, sysfs, &clock), bus(host, sysfs.Root()) {
        const char* base = std::getenv("KDX_TEST_TMP");
        dir = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
              ("agent_run_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        config = (dir / "config.ini").string();
        // Profile 1: button 3 copies, 4 steps the DPI up, 5 goes to the next
        // profile, 6 starts the calculator. Profile 2: the mouse's own
        // functions only.
        std::ofstream(config, std::ios::binary)
            << "[Init]\r\nCurConfig=1\r\n"
               "[Config1]\r\nK1=1\r\nK2=2\r\nK3=31\r\nK4=17\r\nK5=40\r\nK6=38\r\nK7=13\r\nK8=11\r\nDPI_LEVEL=0\r\n"
               "WHEEL_STATUS=0\r\nDPI_SET1=1\r\nDPI_SET2=2\r\nDPI_SET3=4\r\nDPI_SET4=0\r\nDPI_SET_EN1=1\r\n"
               "DPI_SET_EN2=1\r\nDPI_SET_EN3=1\r\nDPI_SET_EN4=1\r\nLED_STATUS=0\r\n"
               "[Config2]\r\nK1=1\r\nK2=2\r\nK3=3\r\nK4=5\r\nK5=4\r\nK6=13\r\nK7=13\r\nK8=11\r\nDPI_LEVEL=1\r\n"
               "WHEEL_STATUS=1\r\nDPI_SET1=1\r\nDPI_SET2=2\r\nDPI_SET3=4\r\nDPI_SET4=0\r\nDPI_SET_EN1=1\r\n"
               "DPI_SET_EN2=1\r\nDPI_SET_EN3=1\r\nDPI_SET_EN4=1\r\nLED_STATUS=2\r\n";
        uinput.clock = &clock;
        spawner.onPath = {"kcalc"};
        system.bus = &bus;
        system.uinput = &uinput;
        system.spawner = &spawner;
        system.clock = &clock;
        system.threads = &threads;
        system.signals = &host;
        system.suspendedMs = [this] { return suspended.load(); };
        ctl::LendAgentSystem(&system);
    }
    ~AgentRunTest() override {
        if (runner.joinable()) {
            host.RequestStop();
            runner.join();
        }
        ctl::LendAgentSystem(nullptr);
        std::filesystem::remove_all(dir);
    }

    void Start(std::vector<std::string> args = {}) {
        if (args.empty()) args = {"run", "--config", config};
        runner = std::thread([this, args] { result = RunCtl(args); });
    }
    CtlResult Stop() {
        host.RequestStop();
        runner.join();
        return result;
    }
    // The listener has taken every report sent and reads again, so what they
    // asked for is done.
    bool Settled(size_t features) {
        return host.WaitFor([&] {
            return host.QueuedFor(VENDOR_NODE) == 0 && host.ReadsWaiting() == 1 &&
                   host.FeaturesLocked().size() == features;
        });
    }
    Lines FeatureLines(size_t from = 0) {
        Lines lines;
        const auto features = host.Features();
        for (size_t i = from; i < features.size(); ++i)
            lines.push_back(FormatReportLine(features[i].bytes.data(), 4));
        return lines;
    }
    // config.ini comes to hold `part` (the saver thread writes it).
    bool ConfigHolds(const std::string& part) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (FileText(config).find(part) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Waits (bounded) until the agent holds no key or button down.
    bool NothingHeld() {
        return uinput.WaitUntil(
            [](const std::vector<fakes::FakeUinput::Written>&, const std::set<uint16_t>& down) { return down.empty(); });
    }
    // The activation click, then button 3; the run ends by the stop the
    // test gives meanwhile.
    void ClickButton3UntilTheStop() {
        ASSERT_TRUE(Settled(10));
        host.Send(VENDOR_NODE, {6, 0});
        host.Send(VENDOR_NODE, {6, 0xF3});
        runner.join();
    }
    Lines ReportsOf(int profile) {
        const CtlResult r = RunCtl({"reports", "--config", config, std::to_string(profile)});
        EXPECT_EQ(r.code, 0) << r.err;
        return Split(r.out);
    }

    fakes::FakeSysfs sysfs;
    fakes::FakeHidrawNodes nodes;
    fakes::FakeAgentHost host;
    HidrawBus bus;
    fakes::FakeUinput uinput;
    fakes::FakeSpawner spawner;
    fakes::FakeClock clock;
    std::atomic<uint64_t> suspended{0};
    linux_input::JoiningThreads threads;
    ctl::AgentSystem system;
    std::filesystem::path dir;
    std::string config;
    std::thread runner;
    CtlResult result{-1, "", ""};
};

TEST_F(AgentRunTest, PushesActivatesCarriesOutTheButtonsAndComesBackAfterAnUnplug) {
    const Lines profile1 = ReportsOf(1), profile2 = ReportsOf(2);
    sysfs.AddKorvix(nodes, 0);
    Start();

    ASSERT_TRUE(Settled(profile1.size())) << "the push of the current profile";
    EXPECT_EQ(FeatureLines(), profile1) << "the reports kdxctl reports prints";
    host.Send(VENDOR_NODE, {6, 0xF3});
    ASSERT_TRUE(Settled(profile1.size()));
    EXPECT_TRUE(uinput.Steps().empty()) << "waiting for the activation click: a press does nothing";

    host.Send(VENDOR_NODE, {6, 0});  // the activation report
    const uint64_t t0 = clock.NowMs();
    host.Send(VENDOR_NODE, {6, 0xF3});  // button 3: copy
    ASSERT_TRUE(Settled(profile1.size()));
    EXPECT_EQ(uinput.Steps(), (std::vector<KeyStep>{{t0, KEY_LEFTCTRL, 1}, {t0, KEY_C, 1}, {t0 + 20, KEY_C, 0},
                                                    {t0 + 20, KEY_LEFTCTRL, 0}}));

    host.Send(VENDOR_NODE, {6, 0xF5});  // button 4: DPI up
    ASSERT_TRUE(Settled(profile1.size() + 1));
    EXPECT_EQ(FeatureLines(profile1.size()), Lines{"07 09 01 A0"});
    EXPECT_TRUE(ConfigHolds("[Config1]\r\nK1=1\r\nK2=2\r\nK3=31\r\nK4=17\r\nK5=40\r\nK6=38\r\nK7=13\r\nK8=11\r\n"
                            "DPI_LEVEL=1\r\n"))
        << FileText(config);

    host.Send(VENDOR_NODE, {6, 0xF6});  // button 6: the calculator
    host.Send(VENDOR_NODE, {6, 0xF4});  // button 5: next profile
    const size_t afterNext = profile1.size() + 1 + profile2.size();
    ASSERT_TRUE(Settled(afterNext));
    EXPECT_EQ(spawner.Spawned(), (std::vector<std::vector<std::string>>{{"kcalc"}}));
    EXPECT_EQ(FeatureLines(profile1.size() + 1), profile2);
    EXPECT_TRUE(ConfigHolds("CurConfig=2")) << FileText(config);

    host.Unplug(0);
    ASSERT_TRUE(host.WaitFor([&] { return host.OpenFds() == 0 && host.AgentIdle(); })) << "lets go of it and waits";
    host.Plug(0);
    ASSERT_TRUE(host.PassTime(REAPPLY_SETTLE_MS)) << "the mouse settles";
    ASSERT_TRUE(Settled(afterNext + profile2.size())) << "pushed again once it is back";
    EXPECT_EQ(FeatureLines(afterNext), profile2);

    const CtlResult r = Stop();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(FeatureLines(afterNext + profile2.size()), Lines{"07 20 00 00"}) << "the close report, once, last";
    EXPECT_EQ(uinput.Log().back(), "destroy");
    for (const std::string& open : host.Opens()) EXPECT_NE(open, POINTER_NODE + " rw") << "the pointer is never written";
    const Lines told = Split(r.err);
    const Lines expected = {"kdxctl run: no " + (dir / "Macro.dat").string() + ": buttons given a macro do nothing",
                            "kdxctl run: profile 1 pushed to the KORVIX3",
                            "kdxctl run: Configuration done,click key [3] to start driver",
                            "kdxctl run: OK,driver is working...",
                            "kdxctl run: DPI level 2",
                            "kdxctl run: next profile: profile 2 pushed to the KORVIX3",
                            "kdxctl run: the KORVIX3 is gone; waiting for it to be plugged in again",
                            "kdxctl run: the KORVIX3 is back",
                            "kdxctl run: profile 2 pushed to the KORVIX3",
                            "kdxctl run: stopped"};
    EXPECT_EQ(told, expected);
}

TEST_F(AgentRunTest, TheStopLetsGoOfAKeyAShortcutHoldsAtOnce) {
    sysfs.AddKorvix(nodes, 0);
    std::atomic<bool> releasedDuringHold{false};
    clock.onSleep = [&](uint64_t) {
        if (!uinput.KeysDown().count(KEY_C)) return;
        // SIGTERM half way through the copy's hold: the agent lets go
        // without waiting for the hold to end.
        host.RequestStop();
        releasedDuringHold = NothingHeld();
    };
    Start();
    ASSERT_NO_FATAL_FAILURE(ClickButton3UntilTheStop());
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(releasedDuringHold);
    const std::vector<KeyStep> steps = uinput.Steps();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[2], (KeyStep{20, KEY_C, 0})) << "released during the hold, the newest first";
    EXPECT_EQ(steps[3], (KeyStep{20, KEY_LEFTCTRL, 0}));
    EXPECT_EQ(uinput.Log().back(), "destroy");
    EXPECT_TRUE(uinput.KeysDown().empty());
    EXPECT_EQ(FeatureLines().back(), "07 20 00 00");
}

// The stop as SIGTERM gives it: the agent's own handler and self-pipe
// (restored when this goes). The fake nodes' reads end with it, as the real
// ones end when the pipe becomes readable.
class SignalledHost : public ctl::AgentSignals {
public:
    explicit SignalledHost(fakes::FakeAgentHost& host) : host_(host), stop_("") {}
    bool StopRequested() override { return stop_.StopRequested(); }
    ctl::Wake WaitForDevices(uint32_t ms) override {
        const ctl::Wake wake = stop_.WaitForDevices(ms);
        if (wake == ctl::Wake::Stop) host_.RequestStop();
        return wake;
    }

private:
    fakes::FakeAgentHost& host_;
    ctl::linux_agent::SignalStop stop_;
};

TEST_F(AgentRunTest, SigtermWhileAMacroHoldsAKeyReleasesItBeforeTheDeviceGoes) {
    // Button 3 plays macro 0, which holds A for a minute.
    const std::string text = (dir / "hold.txt").string();
    std::ofstream(text, std::ios::binary) << "KDX_Lumo macro\nname=hold\nA down 60000\nA up 0\n";
    ASSERT_EQ(RunCtl({"macro", "import", "--file", (dir / "Macro.dat").string(), text}).code, 0);
    std::string ini = FileText(config);
    ini.replace(ini.find("K3=31"), 5, "K3=41");
    std::ofstream(config, std::ios::binary) << ini;

    SignalledHost signals(host);
    system.signals = &signals;
    sysfs.AddKorvix(nodes, 0);
    std::atomic<bool> releasedAtOnce{false};
    std::atomic<int> terms{0};
    clock.onSleep = [&](uint64_t) {
        // SIGTERM in the macro's minute with A down: the release comes
        // without waiting for the pause to end.
        if (!uinput.KeysDown().count(KEY_A) || terms++ != 0) return;
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        releasedAtOnce = NothingHeld();
    };
    Start();
    ASSERT_NO_FATAL_FAILURE(ClickButton3UntilTheStop());

    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(releasedAtOnce);
    EXPECT_EQ(terms.load(), 1);
    EXPECT_EQ(uinput.Steps(), (std::vector<KeyStep>{{0, KEY_A, 1}, {60000, KEY_A, 0}}));
    EXPECT_EQ(uinput.Log(), (Lines{"create", "write", "write", "destroy"})) << "released before the device goes";
    EXPECT_EQ(FeatureLines().back(), "07 20 00 00") << "and the close report";
    EXPECT_NE(result.err.find("kdxctl run: stopped"), std::string::npos);
}

TEST_F(AgentRunTest, WaitsForAMouseThatIsNotThereYet) {
    Start();
    ASSERT_TRUE(host.WaitFor([&] { return host.AgentIdle(); }));
    EXPECT_TRUE(host.Features().empty());
    host.Plug(0);
    ASSERT_TRUE(host.PassTime(REAPPLY_SETTLE_MS));
    ASSERT_TRUE(Settled(10));
    const CtlResult r = Stop();
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("no KORVIX3 found (USB vendor 18F8, product 0F99); waiting for it"), std::string::npos)
        << r.err;
    EXPECT_EQ(FeatureLines(), [&] {
        Lines l = ReportsOf(1);
        l.push_back("07 20 00 00");
        return l;
    }());
}

// The agent's stop as the host answers it, and something to do when the
// listener asks for it (it asks right after a read that found no mouse).
class StopAskedHook : public ctl::AgentSignals {
public:
    explicit StopAskedHook(fakes::FakeAgentHost& host) : host_(host) {}
    bool StopRequested() override {
        if (onAsked && !asked_.exchange(true)) onAsked();
        return host_.StopRequested();
    }
    ctl::Wake WaitForDevices(uint32_t ms) override { return host_.WaitForDevices(ms); }

    std::function<void()> onAsked;

private:
    fakes::FakeAgentHost& host_;
    std::atomic<bool> asked_{false};
};

TEST_F(AgentRunTest, AMouseOpenedWhileTheListenerFoundNoneIsReadNotTakenForGone) {
    // The listener finds no mouse, and before it decides what that means
    // the mouse comes and is pushed its profile: it must read that mouse,
    // not close it as one that went away.
    StopAskedHook signals(host);
    system.signals = &signals;
    std::atomic<bool> pushedMeanwhile{false};
    signals.onAsked = [&] {
        host.Plug(0);
        pushedMeanwhile = host.PassTime(REAPPLY_SETTLE_MS) &&
                          host.WaitFor([&] { return host.FeaturesLocked().size() == 10; });
    };
    Start();
    ASSERT_TRUE(Settled(10));
    EXPECT_TRUE(pushedMeanwhile);
    const CtlResult r = Stop();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err.find("is gone"), std::string::npos) << r.err;
    EXPECT_EQ(FeatureLines(), [&] {
        Lines l = ReportsOf(1);
        l.push_back("07 20 00 00");
        return l;
    }());
}

// Lines of `err` that hold `part`.
size_t Count(const std::string& err, const std::string& part) {
    size_t n = 0;
    for (const std::string& line : Split(err)) n += line.find(part) != std::string::npos;
    return n;
}

// After the mouse is back, or the computer woke up: the current profile goes
// to the mouse once the mouse has settled, once however many notifications
// came, and the driver waits for the activation click again.
class AgentReapplyTest : public AgentRunTest {
protected:
    void StartActivated() {
        profile1 = ReportsOf(1);
        sysfs.AddKorvix(nodes, 0);
        Start();
        ASSERT_TRUE(Settled(profile1.size()));
        host.Send(VENDOR_NODE, {6, 0});
        ASSERT_TRUE(Settled(profile1.size()));
    }
    void ExpectOneReapplyAndTheActivationAgain() {
        ASSERT_TRUE(host.WaitFor([&] { return host.AgentIdle(); }));
        EXPECT_EQ(host.Features().size(), profile1.size()) << "nothing before the mouse settles";
        ASSERT_TRUE(host.PassTime(REAPPLY_SETTLE_MS));
        ASSERT_TRUE(Settled(2 * profile1.size()));
        EXPECT_EQ(FeatureLines(profile1.size()), profile1) << "the current profile";
        // No retry and no second push, however long it waits.
        ASSERT_TRUE(host.PassTime(REAPPLY_SETTLE_LIMIT_MS + REAPPLY_TRIES * REAPPLY_RETRY_MS));
        ASSERT_TRUE(host.PassTime(ctl::AGENT_LOOK_MS));
        ASSERT_TRUE(Settled(2 * profile1.size())) << "once";

        host.Send(VENDOR_NODE, {6, 0xF3});
        ASSERT_TRUE(Settled(2 * profile1.size()));
        EXPECT_TRUE(uinput.Steps().empty()) << "the driver waits for the activation click";
        host.Send(VENDOR_NODE, {6, 0});
        host.Send(VENDOR_NODE, {6, 0xF3});
        ASSERT_TRUE(Settled(2 * profile1.size()));
        EXPECT_EQ(uinput.Steps().size(), 4u) << "then the copy";

        const CtlResult r = Stop();
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Count(r.err, "profile 1 pushed to the KORVIX3"), 2u) << r.err;
        EXPECT_EQ(Count(r.err, "Configuration done,click key [3] to start driver"), 2u) << r.err;
        EXPECT_EQ(FeatureLines(2 * profile1.size()), Lines{"07 20 00 00"});
    }
    Lines profile1;
};

TEST_F(AgentReapplyTest, AReplugReappliesOnceForTheWholeBurst) {
    StartActivated();
    host.Unplug(0);
    ASSERT_TRUE(host.WaitFor([&] { return host.OpenFds() == 0 && host.AgentIdle(); }));
    // Its nodes appear, and udev gives access to them a moment later.
    host.Plug(0);
    ASSERT_TRUE(host.PassTime(REAPPLY_SETTLE_MS / 2));
    host.Touch();
    ASSERT_TRUE(host.WaitFor([&] { return host.AgentIdle(); }));
    ExpectOneReapplyAndTheActivationAgain();
}

TEST_F(AgentReapplyTest, AResumeReappliesOnce) {
    StartActivated();
    suspended += 100;  // a difference of the two clocks read one after the other, no sleep
    ASSERT_TRUE(host.PassTime(ctl::AGENT_LOOK_MS));
    suspended += 3600 * 1000;  // an hour asleep, seen at the loop's next look
    ASSERT_TRUE(host.PassTime(ctl::AGENT_LOOK_MS));
    ExpectOneReapplyAndTheActivationAgain();
}

TEST_F(AgentRunTest, WithoutUinputItStopsBeforeTouchingTheMouse) {
    struct Case {
        int error;
        const char* says;
    };
    for (const Case& c : {Case{ENOENT, "/dev/uinput does not exist"}, Case{EACCES, "no permission to open /dev/uinput"}}) {
        SCOPED_TRACE(c.says);
        sysfs.AddKorvix(nodes, 0);
        uinput.openError = c.error;
        const CtlResult r = RunCtl({"run", "--config", config});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.error == ENOENT ? "modprobe uinput" : "70-kdx-uinput.rules"), std::string::npos);
        EXPECT_TRUE(host.Opens().empty()) << "no hidraw node opened";
    }
}

TEST_F(AgentRunTest, ASecondAgentEndsBeforeTouchingAnything) {
    sysfs.AddKorvix(nodes, 0);
    system.takeAgentLock = [](std::string& message) {
        message = "another kdxctl run (process 4242) already carries out the KORVIX3's buttons";
        return false;
    };
    const CtlResult r = RunCtl({"run", "--config", config});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("kdxctl run: another kdxctl run (process 4242)"), std::string::npos) << r.err;
    EXPECT_TRUE(uinput.Opened().empty());
    EXPECT_TRUE(host.Opens().empty());
}

TEST_F(AgentRunTest, AMouseNodeItMayNotOpenIsNamedWithItsRule) {
    sysfs.AddKorvix(nodes, 0, EACCES);
    const CtlResult r = RunCtl({"run", "--config", config});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no permission to open /dev/hidraw1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("70-korvix3.rules"), std::string::npos);
    EXPECT_EQ(uinput.Log(), (Lines{"create", "destroy"})) << "the virtual device goes with the agent";
}

TEST_F(AgentRunTest, HelpAndBadArguments) {
    const CtlResult help = RunCtl({"run", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: kdxctl run [--config PATH] [--macros PATH]\n", 0), 0u) << help.out;
    EXPECT_TRUE(uinput.Opened().empty());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"run", "--config"},
                                                 std::vector<std::string>{"run", "extra"},
                                                 std::vector<std::string>{"run", "--grab"}})
        EXPECT_EQ(RunCtl(args).code, 2);
    const CtlResult missing = RunCtl({"run", "--config", config, "--macros", (dir / "none.dat").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace kdx
