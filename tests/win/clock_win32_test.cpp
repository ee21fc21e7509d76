// Pauses on Windows' own clock: how close a precise pause keeps to its length
// on the high-resolution timer, that a pause whose timer fails sleeps instead
// of spinning, that a raised stop ends a long pause at once, and that begins
// and ends of precise timing from several threads keep count.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/clock_win32.h"
#include "platform/win32/foreground_win32.h"

namespace kdx::win {
namespace {

double Ms(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return (to.QuadPart - from.QuadPart) * 1000.0 / f.QuadPart;
}

double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) { return ((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0; };
    return ms(kernel) + ms(user);
}

// The overshoot of each of `rounds` pauses of each length.
std::vector<double> Overshoots(Win32Clock& clock, std::initializer_list<uint32_t> lengths, int rounds) {
    std::vector<double> over;
    clock.BeginPreciseTiming();
    for (int i = 0; i < rounds; ++i)
        for (uint32_t ms : lengths) {
            LARGE_INTEGER a, b;
            ::QueryPerformanceCounter(&a);
            clock.SleepPrecise(ms);
            ::QueryPerformanceCounter(&b);
            over.push_back(Ms(a, b) - ms);
        }
    clock.EndPreciseTiming();
    return over;
}

TEST(PrecisePauseTest, OnTheTimerAPauseNeitherEndsEarlyNorOvershoots) {
    Win32Clock clock;
    ASSERT_TRUE(clock.HighResolutionTimer()) << "the system offers the high-resolution timer";
    std::vector<double> over = Overshoots(clock, {1, 4, 9}, 15);
    EXPECT_GE(*std::min_element(over.begin(), over.end()), -0.001) << "never ends early";
    std::sort(over.begin(), over.end());
    // On a quiet system the median keeps under a millisecond; with other
    // work on the processors any wake-up can be late, so only the best is
    // held to it: a pause that ends on a coarse tick never comes this close.
    EXPECT_LT(over.front(), 1.0) << "overshoot ms: best " << over.front() << ", median " << over[over.size() / 2];
    EXPECT_EQ(clock.TimerWaits(), 45u) << "every pause waited on the timer";
    EXPECT_EQ(clock.TimerFallbacks(), 0u);
}

TEST(PrecisePauseTest, AFailingTimerFallsBackToSleepingNotToSpinning) {
    Win32Clock clock;
    clock.BreakTimerForTests();
    const double cpuBefore = ThreadCpuMs();
    LARGE_INTEGER a, b;
    ::QueryPerformanceCounter(&a);
    clock.BeginPreciseTiming();
    clock.SleepPrecise(200);
    clock.EndPreciseTiming();
    ::QueryPerformanceCounter(&b);
    const double cpu = ThreadCpuMs() - cpuBefore;
    EXPECT_GE(Ms(a, b), 199.999);
    // Spinning the whole pause would cost about 200 ms of processor time.
    EXPECT_LT(cpu, 100.0);
    if (clock.HighResolutionTimer()) {
        EXPECT_EQ(clock.TimerFallbacks(), 1u);
    }
}

TEST(PrecisePauseTest, ARaisedStopEndsALongPauseAtOnceEitherWay) {
    for (auto wait : {Win32Clock::PreciseWait::Best, Win32Clock::PreciseWait::SleepAndSpin}) {
        SCOPED_TRACE(wait == Win32Clock::PreciseWait::Best ? "timer" : "sleep and spin");
        Win32Clock clock(wait);
        std::unique_ptr<WaitSignal> stop = clock.MakeSignal();
        LARGE_INTEGER a, raised, b;
        std::thread stopper([&] {
            ::Sleep(50);
            ::QueryPerformanceCounter(&raised);
            stop->Raise();
        });
        ::QueryPerformanceCounter(&a);
        const bool whole = clock.SleepPreciseUnless(60000, *stop);
        ::QueryPerformanceCounter(&b);
        stopper.join();
        EXPECT_FALSE(whole);
        // Within milliseconds on a quiet system (the benchmark measures it);
        // a busy one may be slow to run the woken thread, never a minute.
        EXPECT_LT(Ms(raised, b), 1000.0) << "from the stop to the end of the pause, ms";
        EXPECT_FALSE(clock.SleepPreciseUnless(10, *stop)) << "already raised: no pause at all";
        // Unraised, it is a precise pause.
        std::unique_ptr<WaitSignal> other = clock.MakeSignal();
        ::QueryPerformanceCounter(&a);
        EXPECT_TRUE(clock.SleepPreciseUnless(5, *other));
        ::QueryPerformanceCounter(&b);
        EXPECT_GE(Ms(a, b), 4.999);
    }
}

// While one thread keeps precise timing on, another thread's end of its own
// bracket must never switch it off.
TEST(PrecisePauseTest, BeginsAndEndsFromSeveralThreadsNeverSwitchItOffUnderAHolder) {
    Win32Clock clock;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            while (!done) {
                clock.BeginPreciseTiming();
                clock.EndPreciseTiming();
            }
        });
    int offWhileHeld = 0;
    for (int i = 0; i < 3000; ++i) {
        clock.BeginPreciseTiming();
        if (!clock.PreciseTimingApplied()) ++offWhileHeld;
        clock.EndPreciseTiming();
    }
    done = true;
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(offWhileHeld, 0);
    EXPECT_FALSE(clock.PreciseTimingApplied()) << "all brackets closed";
    clock.EndPreciseTiming();  // one end too many is ignored, not counted below zero
    clock.BeginPreciseTiming();
    EXPECT_TRUE(clock.PreciseTimingApplied());
    clock.EndPreciseTiming();
}

TEST(ForegroundTest, ThisProgramsOwnWindowTakesItsInput) {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"foreground probe", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    Win32Foreground foreground;
    const uint64_t id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window));
    EXPECT_FALSE(foreground.RefusesInput(id)) << "the same integrity as ours";
    EXPECT_EQ(foreground.ProgramOf(id), L"win_tests.exe");
    EXPECT_GE(IntegrityLevelOf(0), 0) << "our own level can be read";
    EXPECT_FALSE(foreground.RefusesInput(0));
    ::DestroyWindow(window);
}

}  // namespace
}  // namespace kdx::win
