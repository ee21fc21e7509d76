/*
 * Exercises the functions behind the macro page's list: refilling, selecting, finding by name,
 * adding, deleting, and setting the repeat count and mode. Most tests fill the macro table in an
 * in-memory program, load a fake page from it, write into the page's fields as a user's typing or
 * clicking would, and call one function. They then compare the page with the table, because the
 * two have to agree after each call. Table setup comes before the page is loaded, and simulated
 * input after it, since loading replaces the whole page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program.h"
#include "base/utf8.h"
#include "fakes/fake_ui.h"
#include "fakes/macro_page_view.h"
#include "fakes/memory_profile_file.h"
#include "macro/macro_digits.h"
#include "ui/macro_list.h"

namespace kdx {
namespace {

using Lines = std::vector<std::wstring>;

// Builds a record whose events press and release successive keys, each with a delay of 30. Events
// 0 and 1 are down and up of 0x41, events 2 and 3 the same for 0x42, so an even count leaves no
// key down.
MacroRecord Macro(const std::wstring& name, int events, uint8_t repeatMode = 0, uint16_t repeatCount = 1) {
    MacroRecord r;
    r.SetName(name);
    r.repeatMode = repeatMode;
    r.repeatCount = repeatCount;
    r.eventCount = static_cast<uint8_t>(events);
    for (int k = 0; k < events; ++k) r.events[k] = {static_cast<uint8_t>(0x41 + k / 2), k % 2 ? ACTION_UP : ACTION_DOWN, 30};
    return r;
}

class MacroListTest : public testing::Test {
protected:
    MacroListTest() {
        program.ports.files = &files;
        program.paths = BuildPaths(L"C:\\KDX");
    }

    // Copies the records into the front slots and leaves later slots as they were. The current
    // index is stored unchecked, so a test can start from one outside the table. The page is
    // untouched until it is refilled.
    void SetTable(const std::vector<MacroRecord>& records, int current) {
        for (size_t i = 0; i < records.size(); ++i) program.macros.macros[i] = records[i];
        program.macros.macroCount = static_cast<int16_t>(records.size());
        program.macros.currentMacro = current;
    }
    // Starts from a fresh page, so nothing typed or selected in an earlier loop case survives.
    // Anything a test puts on the page has to come after this call.
    void ShowPage() {
        page = fakes::MacroPageFake();
        RefillMacroList(program, page);
    }

    // Declared ahead of the program, which keeps a raw pointer to it, so it is destroyed after the
    // program.
    fakes::MemoryProfileFile files;
    Program program;
    fakes::MacroPageFake page;
};

TEST_F(MacroListTest, RefillReplacesTheLinesAndShowsTheCurrentMacro) {
    SetTable({Macro(L"one", 0), Macro(L"two", 4, 1, 9), Macro(L"three", 2)}, 1);
    // One line more than the table has macros: a refill that merely overwrote lines would leave
    // the fourth behind.
    page.macroLines = {L"stale a", L"stale b", L"stale c", L"stale d"};
    RefillMacroList(program, page);
    EXPECT_EQ(page.macroLines, (Lines{L"one", L"two", L"three"}));
    EXPECT_EQ(page.macroSelection, 1);
    EXPECT_EQ(page.nameText, L"two");
    EXPECT_EQ(page.eventLines.size(), 7u);  // four key lines, three delay lines
    EXPECT_EQ(page.repeatText, L"9");
    EXPECT_TRUE(page.repeatEnabled);
    // Four alternating events hold two presses, so refilling also recounts the presses for the
    // editing state.
    EXPECT_EQ(program.editing.downEventCount, 2);
}

TEST_F(MacroListTest, RefillKeepsTheSelectionWithinTheList) {
    // The index is clamped to the usable records: 7 of 3 becomes 2, -4 becomes 0, and 20 with a
    // claimed count of 40 becomes 11, the last slot of the table. The corrected index goes to both
    // the page and the table.
    const struct {
        const char* name;
        int current;
        int16_t count;
        int expected;
    } cases[] = {
        {"current beyond the last macro", 7, 3, 2},
        {"negative current", -4, 3, 0},
        {"count beyond the table", 20, 40, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTable({Macro(L"a", 0), Macro(L"b", 0), Macro(L"c", 0)}, c.current);
        // Has to follow SetTable, which sets the count to the three records passed in.
        program.macros.macroCount = c.count;
        ShowPage();
        EXPECT_EQ(page.macroSelection, c.expected);
        EXPECT_EQ(program.macros.currentMacro, c.expected);
    }
}

TEST_F(MacroListTest, RefillOfAnEmptyTableSelectsNothing) {
    SetTable({}, 0);
    page.macroLines = {L"old"};
    page.nameText = L"typed";
    RefillMacroList(program, page);
    EXPECT_TRUE(page.macroLines.empty());
    EXPECT_EQ(page.macroSelection, -1);
    // With no macro to show, refilling leaves the name box alone, so text being typed is kept.
    // Deleting the last macro is different: it clears the box.
    EXPECT_EQ(page.nameText, L"typed");
}

TEST_F(MacroListTest, SelectingALineShowsThatMacro) {
    SetTable({Macro(L"one", 2), Macro(L"two", 0)}, 0);
    ShowPage();
    // Stands for the user's click: SelectMacro takes the index from the page and carries it into
    // the table.
    page.macroSelection = 1;
    SelectMacro(program, page);
    EXPECT_EQ(program.macros.currentMacro, 1);
    EXPECT_EQ(page.nameText, L"two");
    // The second macro has no events, so the lines of the first must have been removed.
    EXPECT_TRUE(page.eventLines.empty());
}

TEST_F(MacroListTest, FindByNameIsExactAndTakesTheFirst) {
    SetTable({Macro(L"Fire", 0), Macro(L"fire", 0), Macro(L"Fire", 0)}, 0);
    const struct {
        const wchar_t* text;
        // A missing name gives the macro count, here 3, and not -1. Case and trailing blanks
        // matter, a prefix does not match, and of the two records called Fire the lower index
        // wins.
        int expected;
    } cases[] = {{L"Fire", 0}, {L"fire", 1}, {L"Fir", 3}, {L"Fire ", 3}, {L"", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(FindMacroByName(program.macros, c.text), c.expected);
    }
    // The records are still in their slots, but a count of 0 hides them. The 0 returned here is
    // therefore the count, meaning not found, although slot 0 still reads Fire.
    program.macros.macroCount = 0;
    EXPECT_EQ(FindMacroByName(program.macros, L"Fire"), 0);
}

TEST_F(MacroListTest, AddingANewNameAppendsAnEmptyMacro) {
    SetTable({Macro(L"one", 2), Macro(L"two", 2)}, 0);
    program.macros.macros[2] = Macro(L"left over", 5, 1, 77);  // a slot's old content must not come back
    ShowPage();
    page.nameText = L"three";
    AddMacro(program, page);
    EXPECT_EQ(page.macroLines, (Lines{L"one", L"two", L"three"}));
    EXPECT_EQ(page.macroSelection, 2);
    EXPECT_TRUE(page.macroListFocused);
    EXPECT_TRUE(page.eventLines.empty());
    EXPECT_EQ(program.macros.macroCount, 3);
    EXPECT_EQ(program.macros.currentMacro, 2);
    const MacroRecord& added = program.macros.macros[2];
    EXPECT_EQ(added.Name(), L"three");
    EXPECT_EQ(added.eventCount, 0);
    EXPECT_EQ(added.repeatMode, 0);
    EXPECT_EQ(added.repeatCount, 1);
    // The old record in this slot began with key 0x41, so a zero shows that the events themselves
    // were cleared and not just their count.
    EXPECT_EQ(added.events[0].virtualKey, 0);
}

TEST_F(MacroListTest, AddingAnExistingNameSelectsIt) {
    SetTable({Macro(L"one", 2), Macro(L"two", 2)}, 1);
    ShowPage();
    const Lines eventsBefore = page.eventLines;
    page.nameText = L"one";
    AddMacro(program, page);
    EXPECT_EQ(page.macroLines, (Lines{L"one", L"two"}));
    // The name is looked up before anything is appended, so the selection moves from 1 to 0 and
    // the count stays at 2.
    EXPECT_EQ(page.macroSelection, 0);
    EXPECT_EQ(program.macros.currentMacro, 0);
    EXPECT_EQ(program.macros.macroCount, 2);
    EXPECT_EQ(page.eventLines, eventsBefore);
}

TEST_F(MacroListTest, AddingDoesNothingForAnEmptyNameOrAFullTable) {
    std::vector<MacroRecord> full;
    // Distinct names m0, m1 and so on fill every slot, and none equals the typed one, so the add
    // cannot end as a selection of an existing macro.
    for (int i = 0; i < MAX_MACROS; ++i) full.push_back(Macro(L"m" + std::to_wstring(i), 0));
    const struct {
        const char* name;
        std::vector<MacroRecord> table;
        const wchar_t* typed;
    } cases[] = {{"empty name", {Macro(L"one", 0)}, L""}, {"thirteenth macro", full, L"new"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTable(c.table, 0);
        ShowPage();
        const Lines before = page.macroLines;
        page.nameText = c.typed;
        AddMacro(program, page);
        EXPECT_EQ(page.macroLines, before);
        EXPECT_EQ(program.macros.macroCount, static_cast<int16_t>(c.table.size()));
        // The focus goes to the list even when nothing was added.
        EXPECT_TRUE(page.macroListFocused);
    }
}

TEST_F(MacroListTest, ANameWithAControlCharacterIsRefusedWithAMessage) {
    fakes::FakeUi ui;
    program.ports.ui = &ui;
    SetTable({Macro(L"M", 0)}, 0);
    // The control character stands at the end, in the middle and at the start. In the fourth name
    // it follows 26 letters, beyond the 19 a record keeps, so the check must see the text before
    // it is cut. U+0085 is a control character outside ASCII.
    for (const wchar_t* typed : {L"M\r", L"a\tb", L"\nM", L"abcdefghijklmnopqrstuvwxyz\n", L"a\u0085"}) {
        SCOPED_TRACE(ToUtf8(typed));
        ShowPage();
        page.nameText = typed;
        AddMacro(program, page);
        EXPECT_EQ(page.macroLines, (Lines{L"M"}));
        EXPECT_EQ(program.macros.macroCount, 1);
    }
    // One message for each of the five names, gathered over the whole loop.
    EXPECT_EQ(ui.Messages(), std::vector<std::wstring>(5, EnglishText(TextId::MacroNameControlCharacter)));
}

TEST_F(MacroListTest, ALongNameIsCutAndFoundAgainUnderItsCut) {
    SetTable({}, 0);
    ShowPage();
    page.nameText = L"abcdefghijklmnopqrstuvwxyz";
    AddMacro(program, page);
    // The 26 letters were stored as the first 19. Adding again has to find that record, or the
    // table would gain a second macro with the same name.
    AddMacro(program, page);
    EXPECT_EQ(page.macroLines, (Lines{L"abcdefghijklmnopqrs"}));
    EXPECT_EQ(program.macros.macroCount, 1);
}

TEST_F(MacroListTest, DeletingMovesTheRestUpAndSelectsTheOneBefore) {
    const struct {
        const char* name;
        int selected;
        Lines linesAfter;
        int selectionAfter;
        const wchar_t* nameAfter;
    } cases[] = {
        {"first macro", 0, {L"b", L"c"}, 0, L"b"},
        {"middle macro", 1, {L"a", L"c"}, 0, L"a"},
        {"last macro", 2, {L"a", L"b"}, 1, L"b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Different event counts let the length of the event list tell which macro is shown.
        SetTable({Macro(L"a", 2), Macro(L"b", 4), Macro(L"c", 6)}, 0);
        ShowPage();
        page.macroSelection = c.selected;
        DeleteMacro(program, page);
        EXPECT_EQ(page.macroLines, c.linesAfter);
        EXPECT_EQ(page.macroSelection, c.selectionAfter);
        EXPECT_EQ(page.nameText, c.nameAfter);
        EXPECT_EQ(program.macros.macroCount, 2);
        EXPECT_EQ(program.macros.currentMacro, c.selectionAfter);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(program.macros.macros[i].Name(), c.linesAfter[i]);
        // The event list shows the macro now selected.
        const int events = program.macros.macros[c.selectionAfter].eventCount;
        // Delay lines stand between key lines, so n events give 2n - 1 lines: 3 for macro a and 7
        // for macro b. This holds for one event or more; an empty macro has no lines.
        EXPECT_EQ(static_cast<int>(page.eventLines.size()), 2 * events - 1);
    }
}

TEST_F(MacroListTest, DeletingTheLastMacroEmptiesTheBoxes) {
    SetTable({Macro(L"only", 2, 1, 5)}, 0);
    ShowPage();
    // Confirms that the box starts enabled, so finding it disabled later is the work of the
    // deletion.
    ASSERT_TRUE(page.repeatEnabled);
    DeleteMacro(program, page);
    EXPECT_TRUE(page.macroLines.empty());
    EXPECT_EQ(page.nameText, L"");
    EXPECT_EQ(page.repeatText, L"1");
    EXPECT_FALSE(page.repeatEnabled);
    EXPECT_EQ(program.macros.macroCount, 0);
    // An empty table keeps 0 as its current index, while the list itself has no line to select.
    EXPECT_EQ(program.macros.currentMacro, 0);
    EXPECT_TRUE(page.eventLines.empty());
}

TEST_F(MacroListTest, DeletingDoesNothingWhileRecordingOrWithoutASelection) {
    const struct {
        const char* name;
        bool recording;
        int selection;
    } cases[] = {{"recording", true, 0}, {"no selection", false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTable({Macro(L"a", 0), Macro(L"b", 0)}, 0);
        ShowPage();
        program.editing.isRecording = c.recording;
        page.macroSelection = c.selection;
        DeleteMacro(program, page);
        EXPECT_EQ(page.macroLines, (Lines{L"a", L"b"}));
        EXPECT_EQ(program.macros.macroCount, 2);
        EXPECT_EQ(program.macros.macros[0].Name(), L"a");
        // Both cases share the fixture. With the flag still set, the second would be refused for
        // recording and not for its missing selection.
        program.editing.isRecording = false;
    }
    SetTable({}, 0);
    ShowPage();
    DeleteMacro(program, page);
    EXPECT_EQ(program.macros.macroCount, 0);
}

TEST(RepeatCountTest, ReadLikeTheCLibraryAndClamped) {
    const struct {
        const wchar_t* text;
        // Leading blanks and a plus sign are accepted, and reading ends at the first character
        // that is not a digit, so "12abc" gives 12 and "a12" gives no number. Results are held
        // between 1 and 65535, the most a 16-bit count can store, and overlong digits end at a
        // limit instead of wrapping.
        int32_t expected;
    } cases[] = {
        {L"0", 1},         {L"", 1},           {L"abc", 1},       {L"-5", 1},
        {L"  12", 12},     {L"+7", 7},         {L"12abc", 12},    {L"a12", 1},
        {L"65535", 65535}, {L"65536", 65535},  {L"99999999999999999999999", 65535},
        {L"-99999999999999999999999", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(ParseRepeatCount(c.text), c.expected);
    }
}

TEST_F(MacroListTest, ApplyingTheCountStoresItWritesBackAClampAndSaves) {
    const struct {
        const wchar_t* typed;
        uint16_t stored;
        // The box is rewritten when the number had to be clamped: 70000 becomes 65535, and x, read
        // as 0, becomes 1. " 42x" reads as 42, which is in range, so the typed text stays.
        const wchar_t* boxAfter;
    } cases[] = {{L"300", 300, L"300"}, {L" 42x", 42, L" 42x"}, {L"70000", 65535, L"65535"}, {L"x", 1, L"1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        SetTable({Macro(L"a", 0), Macro(L"b", 2, 1, 5)}, 1);
        page.repeatText = c.typed;
        EXPECT_TRUE(ApplyRepeatCount(program, page));
        EXPECT_EQ(page.repeatText, c.boxAfter);
        EXPECT_EQ(program.macros.macros[1].repeatCount, c.stored);
        // Slot 1 is saved under key 1. Decoding the stored digits checks what a later load would
        // read, not just the record in memory.
        const auto saved = files.Raw(program.paths.macroPath, L"Macros", L"1");
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(DecodeMacroBytes(DecodeMacroDigits(*saved)).repeatCount, c.stored);
    }
}

TEST_F(MacroListTest, ARefusedSaveIsReported) {
    SetTable({Macro(L"a", 0)}, 0);
    files.RefuseWrites(program.paths.macroPath);
    page.repeatText = L"3";
    EXPECT_FALSE(ApplyRepeatCount(program, page));
    // The record is changed before the save is tried and is not rolled back, so the new count
    // stays in memory although the call returned false.
    EXPECT_EQ(program.macros.macros[0].repeatCount, 3);
}

TEST_F(MacroListTest, RepeatSwitchTogglesTheModeAndTheBoxWithoutSaving) {
    SetTable({Macro(L"a", 2, 0, 250)}, 0);
    SwitchRepeatMode(program, page);
    EXPECT_EQ(program.macros.macros[0].repeatMode, 1);
    EXPECT_EQ(page.repeatText, L"250");
    EXPECT_TRUE(page.repeatEnabled);
    SwitchRepeatMode(program, page);
    EXPECT_EQ(program.macros.macros[0].repeatMode, 0);
    EXPECT_EQ(page.repeatText, L"1");
    EXPECT_FALSE(page.repeatEnabled);
    // Mode 0 shows 1 in the box, but the record keeps its 250, which is how switching on again can
    // bring the count back.
    EXPECT_EQ(program.macros.macros[0].repeatCount, 250);
    EXPECT_FALSE(files.Exists(program.paths.macroPath));
}

}  // namespace
}  // namespace kdx
