// Profiles that follow the application in front: rules, the decisions over
// time, the switch itself, and the on-screen display's texts.
#include <gtest/gtest.h>

#include "app/auto_profile.h"
#include "config/app_rules.h"
#include "config/config_store.h"
#include "device/listener.h"
#include "device/push.h"
#include "device_fixture.h"
#include "fakes/memory_profile_file.h"
#include "ui/osd.h"

namespace kdx {
namespace {

TEST(AppRulesTest, ParsingTable) {
    struct Case {
        const wchar_t* value;
        bool ok;
        int profile;
        const wchar_t* program;
    } cases[] = {
        {L"2,game.exe", true, 2, L"game.exe"},
        {L" 5 , Game.EXE ", true, 5, L"Game.EXE"},
        {L"4,C:\\Tools\\Edit,Pro\\edit.exe", true, 4, L"C:\\Tools\\Edit,Pro\\edit.exe"},  // commas in paths
        {L"1,a", true, 1, L"a"},
        {L"0,game.exe", false, 0, nullptr},
        {L"6,game.exe", false, 0, nullptr},
        {L"-1,game.exe", false, 0, nullptr},
        {L"2x,game.exe", false, 0, nullptr},
        {L",game.exe", false, 0, nullptr},
        {L"2,", false, 0, nullptr},
        {L"2,   ", false, 0, nullptr},
        {L"game.exe", false, 0, nullptr},
        {L"", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        AppRule rule;
        EXPECT_EQ(ParseAppRule(c.value, rule), c.ok) << std::wstring(c.value).size();
        if (c.ok) {
            EXPECT_EQ(rule.profile, c.profile);
            EXPECT_EQ(rule.program, c.program);
        }
    }
}

TEST(AppRulesTest, MatchingTable) {
    const std::vector<AppRule> rules = {
        {3, L"C:\\Games\\Foo\\foo.exe"},
        {2, L"game.exe"},
        {4, L"foo.exe"},
        {5, L"GAME.exe"},  // never reached: the first match wins
    };
    struct Case {
        const wchar_t* path;
        int rule;
    } cases[] = {
        {L"C:\\Games\\Foo\\foo.exe", 0},
        {L"c:/games/foo/FOO.EXE", 0},        // case and separator do not matter
        {L"D:\\Other\\foo.exe", 2},          // a full path matches only that file
        {L"C:\\Games\\Foo\\bar\\foo.exe", 2},
        {L"D:\\Steam\\Game.Exe", 1},         // a bare name matches any folder
        {L"D:\\Steam\\game.exe.bak", -1},
        {L"D:\\Steam\\mygame.exe", -1},
        {L"game.exe", 1},
        {L"", -1},                            // unreadable path: no match
    };
    for (const Case& c : cases) EXPECT_EQ(MatchAppRule(rules, c.path), c.rule) << c.rule;

    // Case as Windows compares file names, beyond ASCII: one character for
    // one, whatever the locale.
    struct Pair {
        const wchar_t *a, *b;
        bool same;
    } pairs[] = {
        {L"C:\\Spiele\\\u00c4rger.exe", L"c:/spiele/\u00e4RGER.EXE", true},          // Ä ä
        {L"\u0418\u0413\u0420\u0410.exe", L"\u0438\u0433\u0440\u0430.exe", true},  // ИГРА игра
        {L"\u039f\u039b\u03a5\u039c\u03a0\u039f\u03a3.exe", L"\u03bf\u03bb\u03c5\u03bc\u03c0\u03bf\u03c3.exe", true},  // ΟΛΥΜΠΟΣ
        {L"\u0174\u0175.exe", L"\u0175\u0174.exe", true},                              // Latin Extended-A alternates
        {L"\uff27\uff41\uff4d\uff45.exe", L"\uff47\uff21\uff2d\uff25.exe", true},  // full-width letters
        {L"\u01c4.exe", L"\u01c6.exe", true},                                              // DŽ dž
        {L"\u1f88.exe", L"\u1f80.exe", true},                                              // ᾈ ᾀ
        // What maps one way only stays apart, as on Windows: dotless i, final
        // sigma, a titlecase digraph.
        {L"\u0131.exe", L"I.exe", false},
        {L"\u03c2.exe", L"\u03a3.exe", false},
        {L"\u01c5.exe", L"\u01c4.exe", false},
        {L"\u30b2\u30fc\u30e0.exe", L"\u30b2\u30fc\u30e0.exe", true},
        {L"stra\u00dfe.exe", L"STRASSE.exe", false},                                        // not a longer fold
        {L"\u212a.exe", L"k.exe", false},                                                   // Kelvin sign is its own
        {L"\u30b2.exe", L"\u30b1.exe", false},
        {L"\u00e9.exe", L"e.exe", false},
    };
    for (const Pair& p : pairs) EXPECT_EQ(SameProgramText(p.a, p.b), p.same) << std::wstring(p.a).size();

    AppProfileSettings s;
    s.rules = rules;
    EXPECT_EQ(ProfileForProgram(s, L"x.exe"), 0);
    s.defaultProfile = 1;
    EXPECT_EQ(ProfileForProgram(s, L"x.exe"), 1);
    EXPECT_EQ(ProfileForProgram(s, L""), 1);
    EXPECT_EQ(ProfileForProgram(s, L"E:\\game.exe"), 2);
}

TEST(AppRulesTest, SectionReadsSkippingMalformedRulesAndSavesWithoutLeavingOldRules) {
    fakes::MemoryProfileFile files;
    const std::wstring f = L"C:\\KDX\\config.ini";
    EXPECT_FALSE(LoadAppProfiles(files, f).enabled);  // absent: today's behaviour
    files.Write(f, L"AppProfiles", L"Enabled", L"1");
    files.Write(f, L"AppProfiles", L"Default", L"9");  // out of range reads as keep
    files.Write(f, L"AppProfiles", L"Rule1", L"2,game.exe");
    files.Write(f, L"AppProfiles", L"Rule2", L"7,bad.exe");
    files.Write(f, L"AppProfiles", L"Rule3", L"4,C:\\a,b\\edit.exe");
    files.Write(f, L"AppProfiles", L"Rule5", L"1,unreachable.exe");  // after the gap at Rule4
    AppProfileSettings s = LoadAppProfiles(files, f);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.defaultProfile, 0);
    ASSERT_EQ(s.rules.size(), 2u);
    EXPECT_EQ(s.rules[1], (AppRule{4, L"C:\\a,b\\edit.exe"}));

    // Four keys were filled before; saving two rules blanks the rest, and
    // writing across the gap must not bring Rule5 back.
    s.rules = {{1, L"a.exe"}, {2, L"b.exe"}, {3, L"c.exe"}, {5, L"d.exe"}};
    ASSERT_TRUE(SaveAppProfiles(files, f, s));
    EXPECT_EQ(LoadAppProfiles(files, f).rules.size(), 4u);
    s.rules.resize(1);
    s.defaultProfile = 3;
    ASSERT_TRUE(SaveAppProfiles(files, f, s));
    const AppProfileSettings back = LoadAppProfiles(files, f);
    EXPECT_EQ(back.rules, s.rules);
    EXPECT_EQ(back.defaultProfile, 3);
    EXPECT_EQ(CountRuleKeys(files, f), 1);

    files.RefuseWrites(f);
    EXPECT_FALSE(SaveAppProfiles(files, f, s));
}

TEST(AppRulesTest, OsdOptionIsOnUnlessZero) {
    fakes::MemoryProfileFile files;
    const std::wstring f = L"c.ini";
    EXPECT_TRUE(ReadOsdEnabled(files, f));
    files.Write(f, L"Options", L"Osd", L"0");
    EXPECT_FALSE(ReadOsdEnabled(files, f));
    files.Write(f, L"Options", L"Osd", L"1");
    EXPECT_TRUE(ReadOsdEnabled(files, f));
}

// The decider driven by a script of observations against a fake clock.
class DeciderTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppProfileSettings s;
        s.enabled = true;
        s.rules = {{2, L"game.exe"}, {4, L"edit.exe"}};
        decider.SetSettings(s);
    }
    void Front(const wchar_t* path, bool own = false) { decider.OnForeground(now, path, own); }
    // Runs the timer the window layer would have set, up to `until`.
    std::vector<int> RunUntil(uint64_t until) {
        std::vector<int> switches;
        while (auto due = decider.NextDue()) {
            if (*due > until) break;
            now = std::max(now, *due);
            if (auto s = decider.Decide(now, current)) {
                current = s->profile;
                switches.push_back(s->profile);
            }
        }
        now = std::max(now, until);
        return switches;
    }
    AutoProfileDecider decider;
    uint64_t now = 1000;
    int current = 1;
};

TEST_F(DeciderTest, ActsOnlyAfterTheChangeHasSettled) {
    Front(L"D:\\g\\game.exe");
    EXPECT_EQ(decider.NextDue(), now + APP_SETTLE_MS);
    EXPECT_FALSE(decider.Decide(now + APP_SETTLE_MS - 1, current));
    const auto s = decider.Decide(now + APP_SETTLE_MS, current);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->profile, 2);
    EXPECT_EQ(s->program, L"game.exe");
    EXPECT_FALSE(decider.NextDue());  // nothing more to do: no timer, no CPU
}

TEST_F(DeciderTest, FlicksOwnWindowsAndUnchangedTargetsDoNothing) {
    Front(L"game.exe");
    EXPECT_EQ(RunUntil(now + 1000), std::vector<int>{2});
    // Alt-tab through the editor and back within the settle.
    Front(L"edit.exe");
    now += 100;
    Front(L"game.exe");
    EXPECT_TRUE(RunUntil(now + 1000).empty());
    // The program's own windows are not an application change.
    Front(L"C:\\KDX\\KDX_Lumo.exe", true);
    EXPECT_FALSE(decider.NextDue());
    // Unknown program and an unreadable path, default 0: keep the profile.
    Front(L"notepad.exe");
    Front(L"");
    EXPECT_TRUE(RunUntil(now + 1000).empty());
    EXPECT_EQ(current, 2);
}

TEST_F(DeciderTest, DefaultProfileAppliesWhenNoRuleMatches) {
    AppProfileSettings s = decider.Settings();
    s.defaultProfile = 5;
    decider.SetSettings(s);
    Front(L"");
    EXPECT_EQ(RunUntil(now + 1000), std::vector<int>{5});
}

TEST_F(DeciderTest, ShownMainWindowMakesSwitchingWaitUntilHidden) {
    decider.OnMainWindowShown(now, true);
    Front(L"game.exe");
    EXPECT_FALSE(decider.NextDue());
    EXPECT_TRUE(RunUntil(now + 5000).empty());
    decider.OnMainWindowShown(now, false);
    EXPECT_EQ(decider.NextDue(), now + APP_SETTLE_MS);
    EXPECT_EQ(RunUntil(now + 1000), std::vector<int>{2});
    // Shown and hidden again with nothing new in front: nothing to do.
    decider.OnMainWindowShown(now, true);
    decider.OnMainWindowShown(now, false);
    EXPECT_FALSE(decider.NextDue());
}

TEST_F(DeciderTest, UserChoiceStandsUntilTheApplicationInFrontChanges) {
    Front(L"game.exe");
    RunUntil(now + 1000);
    // The next-profile button: profile 3 while the game is in front.
    current = 3;
    decider.OnUserChoice();
    // The window is shown to pick a profile and hidden again; the game comes
    // back to the front: still the same application.
    decider.OnMainWindowShown(now, true);
    decider.OnMainWindowShown(now, false);
    Front(L"game.exe");
    Front(L"edit.exe");  // a flick
    now += 50;
    Front(L"game.exe");
    EXPECT_TRUE(RunUntil(now + 1000).empty());
    EXPECT_EQ(current, 3);
    // A real change ends the choice, and coming back applies the rule again.
    Front(L"edit.exe");
    EXPECT_EQ(RunUntil(now + 1000), std::vector<int>{4});
    Front(L"game.exe");
    EXPECT_EQ(RunUntil(now + 1000), std::vector<int>{2});
}

TEST_F(DeciderTest, DisabledDecidesNothingAndReconsiderActsOnTheApplicationInFront) {
    AppProfileSettings s = decider.Settings();
    s.enabled = false;
    decider.SetSettings(s);
    Front(L"game.exe");
    EXPECT_FALSE(decider.NextDue());
    EXPECT_TRUE(RunUntil(now + 1000).empty());
    s.enabled = true;
    decider.SetSettings(s);
    decider.Reconsider(now);
    EXPECT_EQ(RunUntil(now + 1000), std::vector<int>{2});
}

TEST_F(DeciderTest, NothingIsDueWhileBusyAndWhatCameMeanwhileIsDecidedAfter) {
    Front(L"game.exe");
    decider.BeginBusy();
    decider.BeginBusy();  // a box over the dialog
    Front(L"edit.exe");
    now += 5000;
    EXPECT_FALSE(decider.NextDue());  // no timer at all while busy
    EXPECT_FALSE(decider.Decide(now, current));
    decider.EndBusy();
    EXPECT_FALSE(decider.NextDue());
    decider.EndBusy();
    EXPECT_EQ(decider.NextDue(), now - 5000 + APP_SETTLE_MS);  // overdue: at once
    EXPECT_EQ(RunUntil(now), std::vector<int>{4});
}

TEST_F(DeciderTest, UnreadableProgramsAreToldApartByTheirProcess) {
    AppProfileSettings s = decider.Settings();
    s.defaultProfile = 5;
    decider.SetSettings(s);
    const auto unreadable = [&](uint32_t pid) { decider.OnForeground(now, L"", false, pid); };
    unreadable(100);
    EXPECT_EQ(RunUntil(now + 1000), std::vector<int>{5});
    // The user's choice for the application in front stands while it stays,
    // also when it is seen again (the main window hidden again).
    current = 2;
    decider.OnUserChoice();
    unreadable(100);
    EXPECT_TRUE(RunUntil(now + 1000).empty());
    // Another unreadable program is another application: the default again.
    unreadable(200);
    EXPECT_EQ(RunUntil(now + 1000), std::vector<int>{5});
    // Without even a process, each time is a change.
    current = 2;
    decider.OnUserChoice();
    unreadable(0);
    EXPECT_EQ(RunUntil(now + 1000), std::vector<int>{5});
}

// A switch whose push raises a box: were the box's modal loop to run inside
// the switch (its timer and the foreground hook), it must not start a second
// switch inside the first. The hand-over of the box stands in for that loop.
TEST(AutoSwitchTest, NoSwitchStartsWhileTheBoxOfAnotherIsUp) {
    testing::DeviceWorld world;
    world.Start();
    ProfileSettings p3 = FactoryProfile1();
    p3.keyFunction[4] = FN_COLOR_PICK;  // withdrawn: the push tells the user
    world.program.config.settings = p3;
    ASSERT_TRUE(SaveProfile(world.program, world.program.paths.configPath, 3));
    world.program.config.settings = FactoryProfile1();
    AutoProfileDecider decider;
    AppProfileSettings s;
    s.enabled = true;
    s.rules = {{3, L"game.exe"}, {4, L"edit.exe"}};
    decider.SetSettings(s);
    uint64_t now = 1000;
    int boxes = 0;
    world.ui.onPost = [&] {
        ++boxes;
        decider.OnForeground(now, L"edit.exe", false);
        now += 1000;
        EXPECT_FALSE(decider.NextDue());
        EXPECT_FALSE(RunDueSwitch(decider, world.program, now));
    };
    decider.OnForeground(now, L"game.exe", false);
    now += APP_SETTLE_MS;
    world.mouse.ClearReports();
    const std::optional<AutoSwitch> first = RunDueSwitch(decider, world.program, now);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->profile, 3);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(world.ReportLines().size(), 10u);  // one push
    // After the box, the editor that came meanwhile gets its turn.
    ASSERT_TRUE(decider.NextDue());
    const std::optional<AutoSwitch> second = RunDueSwitch(decider, world.program, std::max(now, *decider.NextDue()));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->profile, 4);
    EXPECT_EQ(world.program.config.currentProfile, 4);
}

TEST(AutoSwitchTest, SwitchLoadsPushesAndSavesLikeChoosingAndApplying) {
    testing::DeviceWorld world;
    world.Start();
    ProfileSettings p3 = FactoryProfile1();
    p3.keyFunction[5] = FN_CALCULATOR;
    p3.ledStatus = 2;
    world.program.config.settings = p3;
    ASSERT_TRUE(SaveProfile(world.program, world.program.paths.configPath, 3));
    world.program.config.settings = FactoryProfile1();
    world.mouse.ClearReports();

    SwitchToProfile(world.program, 3);
    EXPECT_EQ(world.program.config.currentProfile, 3);
    EXPECT_EQ(world.program.config.settings, p3);
    std::vector<std::string> expected;
    for (const ReportHead& r : PushReports(p3)) expected.push_back(FormatReportLine(r.data(), r.size()));
    EXPECT_EQ(world.ReportLines(), expected);
    EXPECT_EQ(ReadCurrentProfileNumber(world.program, world.program.paths.configPath), 3);
}

TEST(AutoSwitchTest, TheMouseTellsOfItsDpiAndProfileChanges) {
    testing::DeviceWorld w;
    ProfileSettings s = FactoryProfile1();  // button 6 cycles the DPI levels
    s.keyFunction[2] = FN_NEXT_PROFILE;
    w.Start(s, 2);
    ApplyConfiguration(w.program);
    w.program.config.activation.driverActive = 1;
    std::vector<int> dpi, profiles;
    w.program.hooks.dpiChangedByMouse = [&](int code) { dpi.push_back(code); };
    w.program.hooks.profileChangedByMouse = [&](int p) { profiles.push_back(p); };
    w.mouse.InjectInput(testing::Input(6, 0xF6));
    ListenerStep(w.program);
    EXPECT_EQ(dpi, std::vector<int>{2});  // level 1 of 1,2,4,0: 1600
    w.mouse.InjectInput(testing::Input(6, 0xF3));
    ListenerStep(w.program);
    EXPECT_EQ(profiles, std::vector<int>{3});
}

TEST(OsdTest, TextsAndFade) {
    EXPECT_EQ(OsdDpiText(2), L"DPI 1600");
    EXPECT_EQ(OsdDpiText(0), L"DPI 3400");
    EXPECT_EQ(OsdProfileText(3, L"game.exe"), L"Profile 3 \u00b7 game.exe");
    EXPECT_EQ(OsdProfileText(2, L""), L"Profile 2");
    EXPECT_EQ(OsdAlphaAt(0), OSD_ALPHA);
    EXPECT_EQ(OsdAlphaAt(OSD_HOLD_MS - 1), OSD_ALPHA);
    EXPECT_LT(OsdAlphaAt(OSD_HOLD_MS + OSD_FADE_MS / 2), OSD_ALPHA);
    EXPECT_GT(OsdAlphaAt(OSD_HOLD_MS + OSD_FADE_MS / 2), 0);
    EXPECT_EQ(OsdAlphaAt(OSD_HOLD_MS + OSD_FADE_MS), 0);
    EXPECT_TRUE(OsdSuppressedByNotificationState(3));   // full-screen Direct3D
    EXPECT_FALSE(OsdSuppressedByNotificationState(5));  // accepts notifications
    EXPECT_FALSE(OsdSuppressedByNotificationState(0));  // the query failed
}

}  // namespace
}  // namespace kdx
