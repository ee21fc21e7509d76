// The Linux side of kdxctl run with the real system calls: the stop that
// SIGINT, SIGTERM, SIGHUP and SIGQUIT give, the wait for device nodes, reads that the stop
// interrupts, and the whole verb on a machine without uinput.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kdxctl_runner.h"
#include "linux/agent_linux.h"
#include "linux/agent_lock.h"
#include "platform/linux/threads_linux.h"

namespace kdx {
namespace {

using ctl::Wake;
using ctl::linux_agent::AgentLock;
using ctl::linux_agent::AgentLockPath;
using ctl::linux_agent::InterruptibleHidrawNodes;
using ctl::linux_agent::SignalStop;

std::filesystem::path TestFolder() {
    const char* base = std::getenv("KDX_TEST_TMP");
    const std::filesystem::path dir =
        std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
        ("agent_signals_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// SIGHUP too: logind sends it after SIGTERM at logout, and it must not cut
// the clean-up short.
TEST(SignalStopTest, EachStopSignalEndsEveryWaitAndTheOldHandlerComesBack) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sig);
        struct sigaction before {};
        ::sigaction(sig, nullptr, &before);
        {
            SignalStop stop("");
            EXPECT_FALSE(stop.StopRequested());
            EXPECT_EQ(stop.WaitForDevices(1), Wake::Timeout);
            ASSERT_EQ(::raise(sig), 0);
            EXPECT_TRUE(stop.StopRequested());
            EXPECT_EQ(stop.WaitForDevices(60000), Wake::Stop);
            EXPECT_TRUE(stop.StopRequested()) << "for good";
        }
        struct sigaction after {};
        ::sigaction(sig, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

TEST(SignalStopTest, ANodeAppearingWakesTheWaitForDevices) {
    const std::filesystem::path dir = TestFolder();
    SignalStop stop(dir.string());
    std::thread plug([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ofstream(dir / "hidraw3") << "";
    });
    EXPECT_EQ(stop.WaitForDevices(60000), Wake::Change);
    plug.join();
    EXPECT_EQ(stop.WaitForDevices(1), Wake::Timeout) << "the change was taken";
    std::filesystem::remove_all(dir);
}

TEST(InterruptibleReadTest, AReadWaitingOnTheNodeEndsAtTheStop) {
    SignalStop stop("");
    int node[2];
    ASSERT_EQ(::pipe(node), 0);
    InterruptibleHidrawNodes nodes(stop.StopFd());
    const uint8_t report[] = {6, 0xF3};
    ASSERT_EQ(::write(node[1], report, 2), 2);
    uint8_t data[8] = {};
    EXPECT_EQ(nodes.Read(node[0], data, sizeof data), 2);
    EXPECT_EQ(data[1], 0xF3);
    std::thread signal([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(::getpid(), SIGTERM);
    });
    EXPECT_EQ(nodes.Read(node[0], data, sizeof data), -1);
    signal.join();
    ::close(node[0]);
    ::close(node[1]);
}

TEST(AgentSystemTest, WithoutUinputTheRealAgentSaysSoAndEnds) {
    if (std::filesystem::exists("/dev/uinput")) GTEST_SKIP() << "this machine has /dev/uinput";
    const std::filesystem::path dir = TestFolder();
    std::ofstream(dir / "config.ini") << "[Init]\nCurConfig=1\n";
    // Its lock of its own, whatever agent runs on this machine.
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    const testing_ctl::CtlResult r = testing_ctl::RunCtl({"run", "--config", (dir / "config.ini").string()});
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("/dev/uinput does not exist"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

TEST(AgentLockTest, TheLoginsRuntimeFolderElseTheUsersElseTheTemporaryOne) {
    EXPECT_EQ(AgentLockPath("/run/user/1000", "/var/tmp", 1000, true), "/run/user/1000/kdxctl-run.lock");
    EXPECT_EQ(AgentLockPath(nullptr, "/var/tmp", 1000, true), "/run/user/1000/kdxctl-run.lock");
    EXPECT_EQ(AgentLockPath("", "/var/tmp", 1000, false), "/var/tmp/kdxctl-run-1000.lock");
    EXPECT_EQ(AgentLockPath("relative", "also-relative", 1000, false), "/tmp/kdxctl-run-1000.lock");
}

// A second agent finds the lock held and learns who holds it; once the first
// has gone (however it ended: the kernel lets go) a new one takes it.
TEST(AgentLockTest, OneHolderAtATime) {
    const std::string path = (TestFolder() / "kdxctl-run.lock").string();
    long holder = -1;
    int error = -1;
    {
        AgentLock first;
        ASSERT_EQ(first.Take(path, holder, error), AgentLock::Result::Taken) << error;
        AgentLock second;
        EXPECT_EQ(second.Take(path, holder, error), AgentLock::Result::Held);
        EXPECT_EQ(holder, ::getpid());
    }
    AgentLock third;
    EXPECT_EQ(third.Take(path, holder, error), AgentLock::Result::Taken);
}

// In a shared temporary folder the name may have been set up by someone
// else: a link or another user's file is not taken.
TEST(AgentLockTest, NeitherALinkNorAnotherUsersFile) {
    const std::filesystem::path dir = TestFolder();
    std::ofstream(dir / "target") << "";
    std::filesystem::create_symlink(dir / "target", dir / "link.lock");
    AgentLock lock;
    long holder = 0;
    int error = 0;
    EXPECT_EQ(lock.Take((dir / "link.lock").string(), holder, error), AgentLock::Result::Failed);
    if (::geteuid() == 0) {
        std::ofstream(dir / "foreign.lock") << "";
        ASSERT_EQ(::chown((dir / "foreign.lock").c_str(), 12345, 12345), 0);
        EXPECT_EQ(lock.Take((dir / "foreign.lock").string(), holder, error), AgentLock::Result::Failed);
        EXPECT_EQ(error, EPERM);
    }
}

// The agent starts a thread for every macro it plays: one that has ended is
// joined at the next start, not kept (with its stack) until the agent ends.
TEST(JoiningThreadsTest, EndedThreadsAreJoinedAtTheNextStartAndTheRestAtTheEnd) {
    std::atomic<int> ran{0};
    {
        linux_input::JoiningThreads threads;
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(threads.Start([&ran] { ++ran; }, ThreadPriority::Highest));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (ran.load() != i + 1 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_LE(threads.Held(), 2u) << "50 threads started one after the other";
        std::atomic<bool> release{false};
        ASSERT_TRUE(threads.Start([&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
        }, ThreadPriority::Highest));
        release = true;
    }
    EXPECT_EQ(ran.load(), 51) << "the last one joined when the threads go";
}

}  // namespace
}  // namespace kdx
