// When the mouse is told its configuration again: what each notification of
// the system asks for, and the timing of the re-apply over sequences of them
// on a virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/reapply.h"

namespace kdx {
namespace {

using E = SystemEvent;

TEST(ReapplyEvents, PowerBroadcastsAndSessionChanges) {
    struct Case {
        uint32_t code;
        SystemEvent event;
    };
    const Case power[] = {
        {POWER_SUSPEND, E::Suspending},           {POWER_RESUME_AUTOMATIC, E::Resumed},
        {POWER_RESUME_SUSPEND, E::Resumed},       {POWER_RESUME_CRITICAL, E::Resumed},
        {POWER_QUERY_SUSPEND, E::None},           {POWER_STATUS_CHANGE, E::None},
        {POWER_SETTING_CHANGE, E::None},          {0x0005, E::None},
    };
    for (const Case& c : power) EXPECT_EQ(PowerBroadcastEvent(c.code), c.event) << "power " << c.code;
    const Case session[] = {
        {SESSION_LOCK, E::SessionLocked},           {SESSION_UNLOCK, E::SessionUnlocked},
        {SESSION_CONSOLE_DISCONNECT, E::SessionLeft}, {SESSION_REMOTE_DISCONNECT, E::SessionLeft},
        {SESSION_CONSOLE_CONNECT, E::SessionReturned}, {SESSION_REMOTE_CONNECT, E::SessionReturned},
        {SESSION_LOGON, E::None},                   {SESSION_LOGOFF, E::None},
        {9, E::None},
    };
    for (const Case& c : session) EXPECT_EQ(SessionChangeEvent(c.code), c.event) << "session " << c.code;
}

TEST(ReapplyEvents, WhatEachEventAsksFor) {
    struct Case {
        SystemEvent event;
        EventResponse response;
    };
    const Case cases[] = {
        {E::MouseArrived, {true, false, std::nullopt}},
        {E::Resumed, {true, false, std::nullopt}},
        {E::SessionUnlocked, {true, false, std::nullopt}},
        {E::SessionReturned, {true, false, std::nullopt}},
        // Whatever a shortcut or macro holds is let go when the mouse goes,
        // the session is locked or left, or the computer sleeps.
        {E::MouseRemoved, {false, true, InterruptReason::Unplugged}},
        {E::MouseQueryRemove, {false, true, InterruptReason::Unplugged}},
        // A link that failed while the mouse stays is opened anew at once and
        // told its configuration once it settled; a removal that did not
        // happen after all only gets its handles back.
        {E::LinkBroken, {true, false, std::nullopt, true}},
        {E::MouseQueryRemoveFailed, {false, false, std::nullopt, true}},
        {E::SessionLocked, {false, false, InterruptReason::SessionLocked}},
        {E::SessionLeft, {false, false, InterruptReason::SessionLocked}},
        {E::Suspending, {false, false, InterruptReason::SessionLocked}},
        {E::None, {false, false, std::nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(RespondTo(c.event), c.response) << static_cast<int>(c.event);
}

// A run of notifications at given times. The mouse takes a re-apply from
// `reachableFrom` on; earlier tries fail. The tries are made when due, as the
// window's timer makes them.
struct Note {
    uint64_t at;
    SystemEvent event;
};
struct SequenceCase {
    const char* name;
    std::vector<Note> notes;
    uint64_t reachableFrom;
    std::vector<uint64_t> tries;  // times of the tries
    int pushes;                   // tries that reached the mouse
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class ReapplySequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(ReapplySequence, TriesAtTheseTimes) {
    const SequenceCase& c = GetParam();
    ReapplySchedule schedule;
    std::vector<uint64_t> tries;
    int pushes = 0;
    auto runDueUntil = [&](uint64_t limit) {
        while (schedule.NextDue() && *schedule.NextDue() <= limit) {
            const uint64_t now = *schedule.NextDue();
            ASSERT_TRUE(schedule.Due(now));
            const bool reached = now >= c.reachableFrom;
            tries.push_back(now);
            pushes += reached ? 1 : 0;
            schedule.Attempted(now, reached);
        }
    };
    for (const Note& n : c.notes) {
        runDueUntil(n.at - 1);
        const EventResponse r = RespondTo(n.event);
        if (r.dropMouse) schedule.Cancel();
        if (r.reapply) schedule.Request(n.at);
    }
    runDueUntil(UINT64_MAX);
    EXPECT_EQ(tries, c.tries);
    EXPECT_EQ(pushes, c.pushes);
    EXPECT_FALSE(schedule.Pending());
}

constexpr uint64_t NOW = 0;

INSTANTIATE_TEST_SUITE_P(
    Sequences, ReapplySequence,
    ::testing::Values(
        SequenceCase{"the_three_interfaces_of_one_arrival",
                     {{0, E::MouseArrived}, {4, E::MouseArrived}, {9, E::MouseArrived}}, NOW, {509}, 1},
        SequenceCase{"resume_broadcasts_and_the_arrival_they_cause",
                     {{0, E::Resumed}, {30, E::Resumed}, {350, E::MouseArrived}}, NOW, {850}, 1},
        SequenceCase{"unlock", {{0, E::SessionUnlocked}}, NOW, {500}, 1},
        SequenceCase{"switching_back_to_the_session_and_unlocking_it",
                     {{0, E::SessionReturned}, {40, E::SessionUnlocked}}, NOW, {540}, 1},
        SequenceCase{"lock_suspend_and_power_changes_send_nothing",
                     {{0, E::SessionLocked}, {10, E::SessionLeft}, {20, E::Suspending}, {30, E::None}}, NOW, {}, 0},
        SequenceCase{"a_mouse_that_never_answers_is_tried_three_times_over_two_seconds",
                     {{0, E::SessionUnlocked}}, UINT64_MAX, {500, 1250, 2000}, 0},
        SequenceCase{"the_second_try_reaches_it", {{0, E::Resumed}}, 1000, {500, 1250}, 1},
        SequenceCase{"a_removal_before_the_try_cancels_it", {{0, E::MouseArrived}, {100, E::MouseRemoved}}, NOW, {}, 0},
        SequenceCase{"plugged_out_and_in_again_while_settling",
                     {{0, E::MouseArrived}, {100, E::MouseRemoved}, {200, E::MouseArrived}}, NOW, {700}, 1},
        SequenceCase{"notifications_that_keep_coming_delay_the_try_a_limited_time",
                     {{0, E::MouseArrived}, {400, E::Resumed}, {800, E::MouseArrived}, {1200, E::SessionUnlocked}},
                     NOW, {1500}, 1},
        SequenceCase{"an_event_after_a_failed_try_starts_afresh",
                     {{0, E::SessionUnlocked}, {600, E::MouseArrived}}, 1300, {500, 1100, 1850}, 1},
        SequenceCase{"separate_events_push_separately", {{0, E::SessionUnlocked}, {5000, E::MouseArrived}}, NOW,
                     {500, 5500}, 2}),
    [](const ::testing::TestParamInfo<SequenceCase>& p) { return std::string(p.param.name); });

TEST(ReapplySchedule, NothingIsDueBeforeTheSettleDelay) {
    ReapplySchedule schedule;
    EXPECT_FALSE(schedule.NextDue());
    schedule.Request(1000);
    EXPECT_EQ(schedule.NextDue(), std::optional<uint64_t>(1000 + REAPPLY_SETTLE_MS));
    EXPECT_FALSE(schedule.Due(1000 + REAPPLY_SETTLE_MS - 1));
    EXPECT_TRUE(schedule.Due(1000 + REAPPLY_SETTLE_MS));
    schedule.Attempted(999, true);  // a try made early counts all the same
    EXPECT_FALSE(schedule.Pending());
    schedule.Attempted(2000, false);  // nothing pending: nothing to retry
    EXPECT_FALSE(schedule.NextDue());
}

}  // namespace
}  // namespace kdx
