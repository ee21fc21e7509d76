// A shared profile going into another computer's macro table: its macros
// are reused, added or added under a new name, every macro function moves
// with its macro, and a table that cannot hold them changes nothing. Then
// the window's path: a file opened from outside is asked about, imported
// into Macro.dat and config.ini and sent to the mouse once; a backup
// restored the same way; bad files and refusals change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/share/settings_transfer.h"
#include "app/share/share_commands.h"
#include "base/program.h"
#include "base/utf8.h"
#include "config/config_store.h"
#include "device/push.h"
#include "disk_files.h"
#include "share_world.h"
#include "macro/macro_store.h"
#include "ui/language_file.h"

namespace kdx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

// Builds the smallest macro there is use for here: one key pressed and released. The delay sits on
// the press, so two macros made with the same key have the same events only if their delays match
// too, which the merge cases below rely on. Events are written at eventCount++, so the record has
// to start out with a count of 0.
MacroRecord Macro(const std::wstring& name, uint8_t key, uint16_t delay = 10) {
    MacroRecord r;
    r.SetName(name);
    r.repeatCount = 1;
    r.events[r.eventCount++] = {key, ACTION_DOWN, delay};
    r.events[r.eventCount++] = {key, ACTION_UP, 0};
    return r;
}

// Records take the places 0, 1, 2 and so on in the order given, and the tests' expected places
// count on that order. The number of records is not checked here: the caller must pass no more
// than MAX_MACROS.
MacroTable TableOf(std::initializer_list<MacroRecord> records) {
    MacroTable t;
    for (const MacroRecord& r : records) t.macros[t.macroCount++] = r;
    return t;
}

// Stops at macroCount, so comparing the result with a list of names checks the order and the
// number of macros in one go.
std::vector<std::wstring> Names(const MacroTable& t) {
    std::vector<std::wstring> names;
    for (int i = 0; i < t.macroCount; ++i) names.push_back(t.macros[i].Name());
    return names;
}

// Each case plans the file's macros against a table, applies the plan to a copy and compares
// places, new names and reuse count. For the table Burst, Paste, Copy and the file Copy, Paste,
// the expected places are 2 and 1: the file's order is kept in placeOf, while the numbers in it
// are places of the table.
TEST(MacroMergeTest, ReusedAddedOrRenamed) {
    const MacroRecord copy = Macro(L"Copy", 'C'), paste = Macro(L"Paste", 'V'), burst = Macro(L"Burst", 0xF0);
    const struct {
        const char* name;
        MacroTable table;
        std::vector<MacroRecord> file;
        // One entry for each macro of the file, in the file's order: its place in the table once
        // the plan is applied. An entry at or past the table's old macroCount belongs to an added
        // macro. Two equal macros in the file share one entry value.
        std::vector<int> placeOf;
        std::vector<std::wstring> after;
        // Just the new names given to macros that were added, numbers included. The case of the
        // long name shows the length rule: 19 letters do not leave room for " (2)", so 15 letters
        // are kept and the 4 characters of the number bring the name back to 19.
        std::vector<std::wstring> renamed;
        // Counts the macros of the file that needed no new place. A repeat within the file counts
        // as well, which is why the last case expects 1 although its table starts empty.
        int reused;
    } cases[] = {
        {"into an empty table", {}, {copy, paste}, {0, 1}, {L"Copy", L"Paste"}, {}, 0},
        {"the same macro is reused wherever it is", TableOf({burst, paste, copy}), {copy, paste}, {2, 1},
         {L"Burst", L"Paste", L"Copy"}, {}, 2},
        {"repeat settings and variation do not count", TableOf({[&] {
             // Same name and events as Copy, but another repeat mode and variation: if these took
             // part in the comparison, the macro would be added as Copy (2) instead of being found
             // at place 0.
             MacroRecord r = copy;
             r.repeatMode = REPEAT_UNTIL_STOPPED;
             r.variationMs = 40;
             return r;
         }()}),
         {copy}, {0}, {L"Copy"}, {}, 1},
        {"a taken name with other events gets (2)", TableOf({Macro(L"Copy", 'X')}), {copy}, {1},
         {L"Copy", L"Copy (2)"}, {L"Copy (2)"}, 0},
        {"another pause is other events", TableOf({Macro(L"Copy", 'C', 11)}), {copy}, {1}, {L"Copy", L"Copy (2)"},
         {L"Copy (2)"}, 0},
        {"importing again reuses the renamed copy", TableOf({Macro(L"Copy", 'X'), [&] {
             // The state an earlier import leaves behind: place 0 has the name with other events,
             // place 1 the file's events under the numbered name. Finding place 1 keeps repeated
             // imports from growing the table with Copy (3), Copy (4) and so on.
             MacroRecord r = copy;
             r.SetName(L"Copy (2)");
             return r;
         }()}),
         {copy}, {1}, {L"Copy", L"Copy (2)"}, {}, 1},
        {"(2) taken by yet others: (3)", TableOf({Macro(L"Copy", 'X'), Macro(L"Copy (2)", 'Y')}), {copy}, {2},
         {L"Copy", L"Copy (2)", L"Copy (3)"}, {L"Copy (3)"}, 0},
        {"a long name is cut to fit its number", TableOf({Macro(L"ABCDEFGHIJKLMNOPQRS", 'X')}),
         {Macro(L"ABCDEFGHIJKLMNOPQRS", 'Y')}, {1}, {L"ABCDEFGHIJKLMNOPQRS", L"ABCDEFGHIJKLMNO (2)"},
         {L"ABCDEFGHIJKLMNO (2)"}, 0},
        {"the same macro twice in the file takes one place", {}, {copy, copy}, {0, 0}, {L"Copy"}, {}, 1},
    };
    for (const auto& c : cases) {
        const MacroImportPlan plan = PlanMacroImport(c.table, c.file);
        EXPECT_EQ(plan.placeOf, c.placeOf) << c.name;
        EXPECT_EQ(plan.renamed, c.renamed) << c.name;
        EXPECT_EQ(plan.reused, c.reused) << c.name;
        EXPECT_EQ(plan.missingPlaces, 0) << c.name;
        // Planning and adding are separate steps, so the plan is applied to a copy of the very
        // table it was made for. Its places are indexes into that table and would mean something
        // else in another one.
        MacroTable after = c.table;
        AddPlannedMacros(after, plan);
        EXPECT_EQ(Names(after), c.after) << c.name;
        // Whatever its name, every place holds the file's events.
        for (size_t i = 0; i < c.file.size(); ++i)
            EXPECT_EQ(after.macros[plan.placeOf[i]].events[0].virtualKey, c.file[i].events[0].virtualKey) << c.name;
    }
}

TEST(MacroMergeTest, AFullTableSaysHowManyPlacesAreMissing) {
    MacroTable full;
    // Fills every place but one. These macros differ in name alone and all press A, so new1 to
    // new3 below, which press B, C and D, cannot be taken for one of them by their events.
    for (int i = 0; i < MAX_MACROS - 1; ++i) full.macros[full.macroCount++] = Macro(L"m" + std::to_wstring(i), 'A');
    ShareFile file;
    file.profile = FactoryProfile1();
    // m3 matches the table in name and events and needs no place. The other three do, and with one
    // place free 3 - 1 = 2 are missing.
    file.macros = {Macro(L"m3", 'A'), Macro(L"new1", 'B'), Macro(L"new2", 'C'), Macro(L"new3", 'D')};
    const ShareImport import = PlanShareImport(file, full);
    EXPECT_EQ(import.plan.missingPlaces, 2) << "one place free, three new macros (m3 is there)";
    EXPECT_EQ(import.table.macroCount, MAX_MACROS - 1) << "the planned table is not filled";
    // The numbers come from the table and the import together: 3 new macros, 12 - 11 = 1 free
    // place, so 2 to delete. The count to delete is what is missing, not the number of new macros.
    EXPECT_EQ(ToUtf8(TableFullText(L"x.kdxprofile", full, import, BuiltInEnglish())),
              "x.kdxprofile brings 3 new macros, but the macro table has room for 1 more (it holds 12). Delete 2 "
              "macros, then import it again. Nothing was changed.");
}

TEST(MacroMergeTest, EveryMacroFunctionMovesWithItsMacro) {
    // Twelve macros in the file, buttons on the first eight: every code
    // 41..52 of a button lands on its macro's new place.
    ShareFile file;
    // f0 to f11 press A to L, so no two of them have the same name or the same events and each can
    // match just one place.
    for (int i = 0; i < MAX_MACROS; ++i) file.macros.push_back(Macro(L"f" + std::to_wstring(i), static_cast<uint8_t>('A' + i)));
    MacroTable table;
    // f11..f4 are in the table already, in reverse order.
    for (int i = MAX_MACROS - 1; i >= 4; --i) table.macros[table.macroCount++] = file.macros[i];
    // Eight buttons cannot carry twelve macro codes at once, so two passes cover them: shift 0
    // uses 41 to 48, shift 4 uses 45 to 52.
    for (int shift = 0; shift <= 4; shift += 4) {
        for (int b = 0; b < BUTTON_COUNT; ++b) file.profile.keyFunction[b] = FN_MACRO_BASE + b + shift;
        // The table starts with f11 to f4 in places 0 to 7. The four macros it lacks, f0 to f3,
        // fill the remaining places exactly, so nothing may be missing.
        const ShareImport import = PlanShareImport(file, table);
        ASSERT_EQ(import.plan.missingPlaces, 0);
        for (int b = 0; b < BUTTON_COUNT; ++b) {
            const int32_t code = import.profile.keyFunction[b];
            // Both bounds are asserted, not just expected, because the code is used as an index
            // into the table right after.
            ASSERT_GE(code, FN_MACRO_BASE);
            ASSERT_LE(code, FN_MACRO_LAST);
            // Looks the macro up by name instead of by a fixed code. With shift 0, button index 4
            // has code 45 in the file, meaning f4; f4 sits at place 7 of the table, so the code
            // has to become 48.
            EXPECT_EQ(import.table.macros[code - FN_MACRO_BASE].Name(), L"f" + std::to_wstring(b + shift)) << b;
        }
    }
    // Codes of other functions stay.
    file.profile = FactoryProfile1();
    EXPECT_EQ(PlanShareImport(file, table).profile, FactoryProfile1());
}

// Sharing is the reverse of importing: the macros the buttons play are collected in button order,
// each once, and the codes are renumbered to the places in that shorter list. Here c is met first
// and becomes 41, a becomes 42, and b, which no button plays, stays out.
TEST(MacroMergeTest, SharingTakesThePlayedMacrosOnce) {
    const MacroTable table = TableOf({Macro(L"a", 'A'), Macro(L"b", 'B'), Macro(L"c", 'C')});
    ProfileSettings s = FactoryProfile1();
    s.keyFunction[0] = 43;  // c
    s.keyFunction[3] = 41;  // a
    s.keyFunction[4] = 43;  // c again
    // Code 47 means place 47 - 41 = 6, past the three macros of this table. Kept as it is, it
    // could play some unrelated macro in the table of whoever imports the profile.
    s.keyFunction[6] = 47;  // a macro the table no longer holds
    const SharedProfile shared = ShareProfile(s, table);
    ASSERT_EQ(shared.macros.size(), 2u);
    EXPECT_EQ(shared.macros[0].Name(), L"c");
    EXPECT_EQ(shared.macros[1].Name(), L"a");
    EXPECT_EQ(shared.profile.keyFunction[0], 41);
    EXPECT_EQ(shared.profile.keyFunction[3], 42);
    EXPECT_EQ(shared.profile.keyFunction[4], 41);
    EXPECT_EQ(shared.profile.keyFunction[6], FN_NONE) << "it played nothing; it does nothing";
    // An ordinary function code is not renumbered.
    EXPECT_EQ(shared.profile.keyFunction[1], 2);
}

// ------------------------------------------------------------ the window

using testing::SettingsOf;
using testing::ShareTestFolder;
using testing::ShareWindow;

// Profile 1 plays the macros on buttons 3 and 4 (macros 0 and 1 at first).
void WriteFolder(ShareWindow& w, const MacroTable& table, int k3 = 41, int k4 = 42) {
    ProfileSettings p = FactoryProfile1();
    // keyFunction counts from 0, so index 2 is button 3, the K3 of the files. The two values are
    // plain function codes: a caller may pass codes that play no macro.
    p.keyFunction[2] = k3;
    p.keyFunction[3] = k4;
    testing::WriteSettings(w.folder, table, p);
}

// Reads profile 1 and its macros from the folder's files, so the window need not be loaded. The
// check is EXPECT_TRUE because googletest's ASSERT macros cannot be used in a function that
// returns a value; on failure the empty text keeps the missing share from being dereferenced.
std::string ShareOf(ShareWindow& w) {
    const std::optional<ShareFile> share =
        ShareFileFromFiles(w.files, w.program->paths.configPath, w.program->paths.macroPath, 1);
    EXPECT_TRUE(share);
    return share ? FormatShareFile(*share) : "";
}

TEST(ShareWindowTest, AnOpenedShareIsAskedAboutImportedAndSentOnce) {
    ShareWindow from(ShareTestFolder("from"));
    WriteFolder(from, TableOf({Macro(L"Copy", 'C'), Macro(L"Paste", 'V')}));
    WriteFile(from.folder / "friend.kdxprofile", ShareOf(from));

    // The other table holds other macros, one under the same name.
    ShareWindow to(ShareTestFolder("to"));
    // Buttons 3 and 4 get the ordinary codes 1 and 2 here, so macro codes found on them later can
    // only have come from the import. The Copy of this table presses X, not C, which forces the
    // rename.
    WriteFolder(to, TableOf({Macro(L"Jump", ' '), Macro(L"Copy", 'X'), Macro(L"Crouch", 0x11)}), 1, 2);
    ASSERT_TRUE(to.Load());
    fs::copy_file(from.folder / "friend.kdxprofile", to.folder / "friend.kdxprofile");
    const std::string before = SettingsOf(to.folder);

    // No: nothing changes.
    OpenSettingsFile(*to.program, to.PathOf("friend.kdxprofile"), false);
    // No answer was queued for this box, and the test counts on that being taken as No.
    ASSERT_EQ(to.ui.Questions().size(), 1u);
    EXPECT_EQ(ToUtf8(to.ui.Questions()[0]),
              "Import friend.kdxprofile into profile 1?\n\nIt replaces the settings of profile 1, which is then sent to "
              "the mouse.\nMacros: 2 added to the macro table, 0 already there.\n\nAdded under new names, as their names "
              "are taken: Copy (2).");
    EXPECT_EQ(SettingsOf(to.folder), before);
    EXPECT_TRUE(to.mouse.FeatureReports().empty());

    // One Yes for one question. The first box was already answered, so this goes to the next
    // opening of the file.
    to.ui.QueueYesNo(true);
    OpenSettingsFile(*to.program, to.PathOf("friend.kdxprofile"), false);
    EXPECT_TRUE(to.ui.Messages().empty());
    // Read back from Macro.dat, not from the window's copy, so that it shows what was really
    // saved. The window's own table is compared with it further down.
    const std::optional<MacroTable> table = ReadMacroFile(to.files, to.program->paths.macroPath);
    ASSERT_TRUE(table);
    EXPECT_EQ(Names(*table), (std::vector<std::wstring>{L"Jump", L"Copy", L"Crouch", L"Copy (2)", L"Paste"}));
    ProfileSettings saved;
    ASSERT_TRUE(ReadProfile(to.files, to.program->paths.configPath, 1, false, saved));
    // The table now holds Jump, Copy, Crouch, Copy (2) and Paste in places 0 to 4. The file's
    // codes 41 and 42 therefore become 44 and 45; left alone, they would play Jump and the table's
    // own Copy.
    EXPECT_EQ(saved.keyFunction[2], FN_MACRO_BASE + 3) << "Copy (2), the file's Copy";
    EXPECT_EQ(saved.keyFunction[3], FN_MACRO_BASE + 4);
    EXPECT_EQ(to.program->config.settings, saved) << "the window shows what was saved";
    EXPECT_EQ(Names(to.program->macros), Names(*table));
    // One push of the imported profile: its ten reports, buttons 3 and 4
    // reporting to the host.
    const std::vector<ReportHead> expected = PushReports(saved);
    // The fake mouse keeps all reports since the window was made, and the refused import added
    // none, so an equal count means a single push. It is asserted because the next line indexes
    // the reports.
    ASSERT_EQ(to.mouse.FeatureReports().size(), expected.size());
    EXPECT_EQ(to.mouse.FeatureReports()[2][3], DEVICE_FN_SOFTWARE);
    // A journal still lying there would mean that the joint change of the two files had not been
    // brought to its end.
    EXPECT_FALSE(fs::exists(to.folder / "config.ini.journal"));

    // The same file again: both macros are there now, nothing is added.
    to.ui.QueueYesNo(true);
    OpenSettingsFile(*to.program, to.PathOf("friend.kdxprofile"), false);
    EXPECT_NE(ToUtf8(to.ui.Questions().back()).find("Macros: 0 added to the macro table, 2 already there."),
              std::string::npos);
    // The file's Copy was recognised in the table's Copy (2) by its events, so the table stays at
    // five macros where a comparison by name alone would have added one more.
    EXPECT_EQ(ReadMacroFile(to.files, to.program->paths.macroPath)->macroCount, 5);
}

TEST(ShareWindowTest, RefusalsChangeNothingAndSayWhy) {
    ShareWindow w(ShareTestFolder("refusals"));
    MacroTable full;
    // Twelve macros that all press A: no place is free, and none of them matches the macro
    // pressing N that the file brings.
    for (int i = 0; i < MAX_MACROS; ++i) full.macros[full.macroCount++] = Macro(L"m" + std::to_wstring(i), 'A');
    WriteFolder(w, full);
    ASSERT_TRUE(w.Load());
    ShareFile share;
    share.profile = FactoryProfile1();
    share.profile.keyFunction[2] = 41;
    share.macros = {Macro(L"new", 'N')};
    WriteFile(w.folder / "new.kdxprofile", FormatShareFile(share));
    // The bad value stands on the fifth line, counting the section lines, and that is the line
    // number the message has to give.
    WriteFile(w.folder / "bad.kdxprofile", "[KDX_Lumo]\r\nFile=profile\r\nVersion=1.0.0\r\n[Config7]\r\nK1=one\r\n");
    WriteFile(w.folder / "notes.txt", "hello");
    const std::string before = SettingsOf(w.folder);
    // Kept beside the text of the files because a refusal must leave the window's unsaved state
    // alone as well as the disk.
    const ProfileSettings shown = w.program->config.settings;

    const struct {
        std::string file;
        std::string box;
    } cases[] = {
        {"new.kdxprofile", "new.kdxprofile brings 1 new macros, but the macro table has room for 0 more"},
        {"bad.kdxprofile", "bad.kdxprofile cannot be imported:\nline 5: K1=one is not a number from -999 to 9999"},
        {"notes.txt", "notes.txt is not a profile, a shared profile or a backup of KDX_Lumo."},
        {"missing.kdxbackup", "missing.kdxbackup cannot be read."},
    };
    for (const auto& c : cases) {
        // A Yes is waiting although no question should come. If a refused file were asked about
        // after all, it would be accepted, and the checks on files, window and mouse would show
        // the change.
        w.ui.QueueYesNo(true);
        OpenSettingsFile(*w.program, w.PathOf(c.file), false);
        ASSERT_FALSE(w.ui.Messages().empty()) << c.file;
        // Compares the start of the message only, over the length of the expected text, since some
        // messages go on after it.
        EXPECT_EQ(ToUtf8(w.ui.Messages().back()).substr(0, c.box.size()), c.box) << c.file;
        EXPECT_TRUE(w.ui.Questions().empty()) << c.file << ": refused before anything is asked";
        EXPECT_EQ(SettingsOf(w.folder), before) << c.file;
        EXPECT_EQ(w.program->config.settings, shown) << c.file;
        // The reports add up over the whole loop, so a push caused by an earlier case would show
        // here too.
        EXPECT_TRUE(w.mouse.FeatureReports().empty()) << c.file;
    }

    // While a macro is being recorded nothing is opened.
    w.program->editing.isRecording = 1;
    OpenSettingsFile(*w.program, w.PathOf("new.kdxprofile"), false);
    // This file would also be refused for the full table. Getting the recording message instead
    // shows that the recording state is looked at first.
    EXPECT_EQ(ToUtf8(w.ui.Messages().back()), "Stop recording first, then open the file again.");
}

TEST(ShareWindowTest, APlainProfileFileLoadsAsImportProfileAlwaysDid) {
    ShareWindow w(ShareTestFolder("plain"));
    WriteFolder(w, TableOf({Macro(L"Copy", 'C')}));
    ASSERT_TRUE(w.Load());
    const std::string before = SettingsOf(w.folder);
    // Three keys and no macros of its own: the missing keys show what a gap reads as, and K3=41
    // shows that a plain file's macro code is taken to mean this table's first macro, without
    // renumbering.
    WriteFile(w.folder / "old.ini", "[Config7]\r\nK1=2\r\nK2=1\r\nK3=41\r\n");

    // From the Import Profile dialog: no question, into the window only.
    w.ui.QueueDialogAnswer(w.PathOf("old.ini"));
    ImportProfileOrShare(*w.program);
    EXPECT_TRUE(w.ui.Questions().empty());
    EXPECT_EQ(w.program->config.settings.keyFunction[0], 2);
    EXPECT_EQ(w.program->config.settings.keyFunction[2], 41) << "its macro codes as they are";
    EXPECT_EQ(w.program->config.settings.keyFunction[4], 0) << "a key it lacks reads as 0";
    EXPECT_EQ(SettingsOf(w.folder), before) << "nothing saved";
    EXPECT_TRUE(w.mouse.FeatureReports().empty()) << "nothing pushed";
    ASSERT_EQ(w.ui.Dialogs().size(), 1u);
    // The filter string is a row of label and pattern pairs split by bars and closed by two bars.
    // The plain profile comes first, the shared one second.
    EXPECT_EQ(w.ui.Dialogs()[0].request.filter,
              L"All Files(*.ini)|*.ini|Profile with its macros(*.kdxprofile)|*.kdxprofile||");

    // Opened from outside, it is asked about first.
    w.program->config.settings = FactoryProfile1();
    OpenSettingsFile(*w.program, w.PathOf("old.ini"), false);
    // One in total: the import through the dialog above asked nothing, and this is the box for the
    // file opened from outside. It has no queued answer, which counts as No.
    EXPECT_EQ(w.ui.Questions().size(), 1u);
    EXPECT_EQ(w.program->config.settings, FactoryProfile1()) << "No keeps the window as it is";
}

TEST(ShareWindowTest, ExportWritesTodaysFileOrTheSharedProfileByTheNameChosen) {
    ShareWindow w(ShareTestFolder("export"));
    WriteFolder(w, TableOf({Macro(L"Copy", 'C'), Macro(L"Paste", 'V')}));
    ASSERT_TRUE(w.Load());
    w.program->config.settings.keyFunction[3] = 41;  // an edit not saved: exported as shown

    // The extension of the chosen name decides the format: .ini gives the plain profile here, and
    // .kdxprofile gives the shared one below.
    w.ui.QueueDialogAnswer(w.PathOf("today.ini"));
    ExportProfileOrShare(*w.program);
    const std::optional<std::string> today = ReadFile(w.folder / "today.ini");
    ASSERT_TRUE(today);
    EXPECT_EQ(today->substr(0, 24), "[Config7]\r\nK1=1\r\nK2=2\r\nK");
    // The plain file carries the macro codes but not the macros themselves.
    EXPECT_EQ(today->find("Macros"), std::string::npos);

    // In capitals on purpose: the extension must be recognised whatever its case, or this would be
    // written as a plain profile.
    w.ui.QueueDialogAnswer(w.PathOf("mine.KDXPROFILE"));
    ExportProfileOrShare(*w.program);
    const std::optional<std::string> shared = ReadFile(w.folder / "mine.KDXPROFILE");
    ASSERT_TRUE(shared);
    const SettingsFileRead<ShareFile> read = ReadShareFile(*shared);
    ASSERT_TRUE(read.file);
    // On disk button 4 still has 42, Paste. An export made from config.ini would bring two macros,
    // so the single one proves that the window's settings were used.
    ASSERT_EQ(read.file->macros.size(), 1u) << "button 3 and button 4 both play Copy";
    EXPECT_EQ(read.file->profile.keyFunction[2], 41);
    EXPECT_EQ(read.file->profile.keyFunction[3], 41);
}

TEST(ShareWindowTest, ARestoreReplacesEverythingAndSendsTheCurrentProfileOnce) {
    ShareWindow from(ShareTestFolder("backed_up"));
    WriteFolder(from, TableOf({Macro(L"Copy", 'C'), Macro(L"Paste", 'V')}));
    // One rule here against three in the folder restored to, and the other two values differ as
    // well, so leftovers of the old settings would be noticed.
    ASSERT_TRUE(SaveAppProfiles(from.files, from.program->paths.configPath, {true, 2, {{3, L"game.exe"}}}));
    // Sets values the window can be checked against later: profile 4 in use, button 8 of it
    // playing the second macro, and the recorder's delay choice.
    ASSERT_NE(from.files.WriteMany(from.program->paths.configPath,
                                   {{L"Init", L"CurConfig", L"4"}, {L"Config4", L"K8", L"42"}, {L"MacroRecording", L"Delays", L"2"}}),
              SaveOutcome::Refused);
    // The date is passed in as text, which lets the question below be compared word for word.
    const std::optional<BackupFile> backup =
        BackupFromFiles(from.files, from.program->paths.configPath, from.program->paths.macroPath, L"2026-11-02 14:03");
    ASSERT_TRUE(backup);

    ShareWindow w(ShareTestFolder("restored"));
    WriteFolder(w, TableOf({Macro(L"Other", 'O'), Macro(L"More", 'M'), Macro(L"Most", 'T')}));
    ASSERT_TRUE(SaveAppProfiles(w.files, w.program->paths.configPath,
                                {false, 0, {{1, L"a.exe"}, {2, L"b.exe"}, {3, L"c.exe"}}}));
    ASSERT_TRUE(w.Load());
    WriteFile(w.folder / "all.kdxbackup", FormatBackupFile(*backup));
    int rulesReplaced = 0;
    // Counts how often the program is told that the rules were replaced. Saving them to config.ini
    // alone would leave whoever holds the old rules working with them.
    w.program->hooks.appProfilesReplaced = [&] { ++rulesReplaced; };

    w.ui.QueueYesNo(true);
    OpenSettingsFile(*w.program, w.PathOf("all.kdxbackup"), false);
    ASSERT_EQ(w.ui.Questions().size(), 1u);
    EXPECT_EQ(ToUtf8(w.ui.Questions()[0]),
              "Restore the settings of all.kdxbackup?\n\nBacked up 2026-11-02 14:03 by KDX_Lumo 1.0.0: five profiles "
              "(profile 4 in use), 2 macros, 1 application rules and the recording choices.\n\nThey replace all of "
              "yours, and the profile in use is sent to the mouse.");
    // Compares the two folders' settings as text, so a difference in any setting that text
    // contains is caught, not just in those checked one by one below.
    EXPECT_EQ(SettingsOf(w.folder), SettingsOf(from.folder)) << "every setting as backed up";
    const AppProfileSettings rules = LoadAppProfiles(w.files, w.program->paths.configPath);
    EXPECT_EQ(rules.rules.size(), 1u) << "the rules past the backup's are gone";
    EXPECT_EQ(rulesReplaced, 1);
    EXPECT_EQ(w.program->config.currentProfile, 4);
    EXPECT_EQ(w.program->config.settings.keyFunction[7], 42);
    EXPECT_EQ(Names(w.program->macros), (std::vector<std::wstring>{L"Copy", L"Paste"}));
    // The Delays=2 written to the source folder has to reach the running window too, not just its
    // config.ini.
    EXPECT_EQ(w.program->editing.recordDelayMode, RECORD_DELAYS_NONE);
    // One push: profile 4's ten reports, no more.
    const std::vector<ReportHead> pushed = PushReports(backup->profiles[3]);
    // profiles counts from 0, so index 3 is profile 4. Pushing the old profile as well, or the new
    // one twice, would raise the count.
    ASSERT_EQ(w.mouse.FeatureReports().size(), pushed.size());
    EXPECT_EQ(w.mouse.FeatureReports()[7][3], DEVICE_FN_SOFTWARE) << "button 8 plays a macro";
}

// Every line of what the window shows is the pseudo-language's (each of its
// texts is in brackets): none was put together from English.
::testing::AssertionResult InPseudo(const std::wstring& shown) {
    // Goes through the text line by line and looks at the first character of each. Blank lines
    // pass, as they merely separate paragraphs, and so does an empty text. A failure carries the
    // offending line.
    size_t at = 0;
    while (at <= shown.size()) {
        size_t end = shown.find(L'\n', at);
        if (end == std::wstring::npos) end = shown.size();
        const std::wstring line = shown.substr(at, end - at);
        if (!line.empty() && line.front() != L'[') return ::testing::AssertionFailure() << "in English: " << ToUtf8(line);
        // Steps over the line break. On the last line end is the text's size, so at becomes size +
        // 1 and the loop ends; the <= in its condition still lets an empty last line through.
        at = end + 1;
    }
    return ::testing::AssertionSuccess();
}

TEST(ShareWindowTest, TheWindowAsksAndRefusesInItsLanguage) {
    ShareWindow w(ShareTestFolder("language"));
    WriteFolder(w, TableOf({Macro(L"Copy", 'X')}));
    ASSERT_TRUE(w.Load());
    w.program->language.Set(std::make_shared<const Language>(PseudoLanguage(BuiltInEnglish())));
    ShareFile share;
    share.profile = FactoryProfile1();
    share.profile.keyFunction[2] = 41;
    share.macros = {Macro(L"Copy", 'C')};  // added as Copy (2)
    // The added section is one the format does not know, so the question has to carry a note about
    // what is left out.
    WriteFile(w.folder / "friend.kdxprofile", FormatShareFile(share) + "[Extra]\r\nA=1\r\n");
    // The text SettingsOf returns is used directly as a backup file, with the same unknown section
    // added.
    WriteFile(w.folder / "all.kdxbackup", SettingsOf(w.folder) + "[Extra]\r\nA=1\r\n");
    WriteFile(w.folder / "bad.kdxprofile", "[KDX_Lumo]\r\nFile=profile\r\nVersion=1.0.0\r\n[Config7]\r\nK1=one\r\n");
    // Names itself a profile inside while its extension says backup, which makes it a file to
    // refuse.
    WriteFile(w.folder / "bad.kdxbackup", "[KDX_Lumo]\r\nFile=profile\r\nVersion=1.0.0\r\n");
    WriteFile(w.folder / "old.ini", "[Config7]\r\nK1=2\r\n");
    WriteFile(w.folder / "notes.txt", "hello");

    // Asked and answered No: the questions with their notes.
    for (const char* file : {"friend.kdxprofile", "all.kdxbackup", "old.ini"}) {
        OpenSettingsFile(*w.program, w.PathOf(file), false);
        ASSERT_FALSE(w.ui.Questions().empty()) << file;
        EXPECT_TRUE(InPseudo(w.ui.Questions().back())) << file;
    }
    EXPECT_NE(w.ui.Questions()[0].find(L"Copy (2)"), std::wstring::npos);
    // The expected note is built from the pseudo-language's text with the section name put in, so
    // the name itself must appear unchanged. Index 1 is the backup's question, as the files are
    // opened in the order of the list above.
    EXPECT_NE(w.ui.Questions()[1].find(FormatText(PseudoText(EnglishText(TextId::LeftOutSection)), {L"Extra"})),
              std::wstring::npos)
        << "what it leaves out, in the language";
    // Refused, with what is wrong and its line.
    for (const char* file : {"bad.kdxprofile", "bad.kdxbackup", "notes.txt", "missing.kdxbackup"}) {
        OpenSettingsFile(*w.program, w.PathOf(file), false);
        ASSERT_FALSE(w.ui.Messages().empty()) << file;
        EXPECT_TRUE(InPseudo(w.ui.Messages().back())) << file;
    }
    // The first message belongs to bad.kdxprofile. The quoted line is the file's own content and
    // stays as written, whatever the language.
    EXPECT_NE(w.ui.Messages()[0].find(L"5: K1=one"), std::wstring::npos);
    w.program->editing.isRecording = 1;
    OpenSettingsFile(*w.program, w.PathOf("friend.kdxprofile"), false);
    EXPECT_TRUE(InPseudo(w.ui.Messages().back()));
    // Cleared again so that the dialogs below are opened by a window that is not recording.
    w.program->editing.isRecording = 0;

    // The file dialogs' kinds.
    ImportProfileOrShare(*w.program);
    BackUpSettings(*w.program);
    // No answer was queued for either dialog: what matters is the request each one was opened
    // with.
    ASSERT_EQ(w.ui.Dialogs().size(), 2u);
    EXPECT_EQ(w.ui.Dialogs()[0].request.filter,
              FileFilter({{PseudoText(EnglishText(TextId::ProfileFiles)), L"*.ini"},
                          {PseudoText(EnglishText(TextId::ShareFiles)), L"*.kdxprofile"}}));
    EXPECT_EQ(w.ui.Dialogs()[1].request.filter,
              FileFilter({{PseudoText(EnglishText(TextId::BackupFiles)), L"*.kdxbackup"}}));
}

}  // namespace
}  // namespace kdx
