/*
 * Drives the editing of a macro's event list, by menu, by key and by typing a pause, against a
 * fake view and a fake user interface. Opening the menu turns the pointer position or the selected
 * line into a line, a macro and an event kept in program.editing; a command then edits the macro
 * record those name and rebuilds the list, and committing a pause relies on the same state. So a
 * test has to open the menu, or call one of the key functions, before it runs a command or commits
 * a pause. Recording, a page other than the macro page and a missing macro selection each block
 * the edits.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/program.h"
#include "fakes/fake_ui.h"
#include "fakes/macro_editor_fake.h"
#include "macro/event_editing.h"

namespace kdx {
namespace {

const std::wstring DOWN = L"[\u2193]";
const std::wstring UP = L"[\u2191]";

// A copy of one stored event with equality, so that whole macros compare as vectors. Action 1 is
// down and 2 is up; delay is the pause after the event, in milliseconds.
struct Event {
    uint8_t key, action;
    uint16_t delay;
    bool operator==(const Event& o) const { return key == o.key && action == o.action && delay == o.delay; }
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. Without the
// int casts the two byte fields would print as characters.
void PrintTo(const Event& e, std::ostream* os) {
    *os << "{" << int(e.key) << "," << int(e.action) << "," << e.delay << "}";
}

// Macro 1 of two holds A down, A up, B down: lines 0 [↓]A, 1 100ms, 2 [↑]A,
// 3 200ms, 4 [↓]B.
class EventEditingTest : public testing::Test {
protected:
    // The page must be the macro page, or no menu opens. The events go in before ShowMacroEvents,
    // which builds the list lines from them.
    EventEditingTest() {
        program.ports.ui = &ui;
        program.page.page = PAGE_ADVANCED;
        program.macros.macroCount = 2;
        SetEvents(1, {{'A', 1, 100}, {'A', 2, 200}, {'B', 1, 300}});
        view.macroLines = {L"empty", L"abc"};
        view.macroSelection = 1;
        ShowMacroEvents(program, view, 1);
    }

    // Changes the record and not the list, so a test that needs matching lines calls
    // ShowMacroEvents afterwards. Entries beyond the new count keep their old contents.
    void SetEvents(int macro, const std::vector<Event>& events) {
        MacroRecord& r = program.macros.macros[macro];
        for (size_t k = 0; k < events.size(); ++k) r.events[k] = {events[k].key, events[k].action, events[k].delay};
        r.eventCount = static_cast<uint8_t>(events.size());
    }
    // Stops at eventCount, so stale entries behind the last event do not enter a comparison.
    std::vector<Event> Events(int macro) {
        std::vector<Event> out;
        const MacroRecord& r = program.macros.macros[macro];
        for (int k = 0; k < r.eventCount; ++k) out.push_back({r.events[k].virtualKey, r.events[k].action, r.events[k].delayMs});
        return out;
    }
    // The pointer is placed first because OpenEventMenu works out the line from where it stands.
    void RightClickLine(int line) {
        view.PointAtLine(line);
        OpenEventMenu(program, view);
    }
    void Command(int command) { RunEventMenuCommand(program, view, command); }

    Program program;
    fakes::FakeUi ui;
    fakes::MacroEditorFake view;
};

struct CommandCase {
    const char* name;
    int line;
    int command;
    std::vector<Event> events;
    int currentLine;  // also the selected line after the rebuild
};

class EventCommandTest : public EventEditingTest, public testing::WithParamInterface<CommandCase> {};

// An added event moves the current line two down, so 2 becomes 4 whether the new event went before
// or after. A deletion moves it two up but not above 0, so 3 becomes 1 and 0 stays 0.
TEST_P(EventCommandTest, EditsTheMacroAndRebuildsTheList) {
    const CommandCase& c = GetParam();
    RightClickLine(c.line);
    ASSERT_EQ(view.menuOpenedAt.size(), 1u);
    Command(c.command);
    EXPECT_EQ(Events(1), c.events);
    EXPECT_EQ(program.editing.currentEventLine, c.currentLine);
    EXPECT_EQ(view.selection, c.currentLine);
    // Each event has a key line, and a pause line stands between neighbours, which makes 2n - 1:
    // four events give seven lines. The pause of the last event has no line.
    EXPECT_EQ(view.LineCount(), c.events.empty() ? 0 : static_cast<int>(2 * c.events.size() - 1));
}

// How far an add command lies from the first of its six picks the event: half the distance is
// added to 0xF0, and an even distance means down, an odd one up. 32812 is three past 32809, so it
// adds 0xF1 with action 2. The added event starts with a pause of 30.
INSTANTIATE_TEST_SUITE_P(
    Commands, EventCommandTest,
    testing::Values(
        // On the key line of event 1: the old event 1 moves on with its
        // pause, and the selection stays on its key line.
        CommandCase{"ForwardOnKeyLine", 2, CMD_ADD_FORWARD_FIRST,
                    {{'A', 1, 100}, {0xF0, 1, 30}, {'A', 2, 200}, {'B', 1, 300}}, 4},
        CommandCase{"BackwardOnKeyLine", 2, 32812, {{'A', 1, 100}, {'A', 2, 200}, {0xF1, 2, 30}, {'B', 1, 300}}, 4},
        // A delay line refers to the event before it.
        CommandCase{"ForwardOnDelayLine", 3, 32806, {{'A', 1, 100}, {0xF2, 1, 30}, {'A', 2, 200}, {'B', 1, 300}}, 5},
        CommandCase{"BackwardOnDelayLine", 3, 32814, {{'A', 1, 100}, {'A', 2, 200}, {0xF2, 2, 30}, {'B', 1, 300}}, 5},
        CommandCase{"BackwardAfterLast", 4, 32809, {{'A', 1, 100}, {'A', 2, 200}, {'B', 1, 300}, {0xF0, 1, 30}}, 6},
        CommandCase{"DeleteOnDelayLine", 3, CMD_DELETE_EVENT, {{'A', 1, 100}, {'B', 1, 300}}, 1},
        CommandCase{"DeleteFirst", 0, CMD_DELETE_EVENT, {{'A', 2, 200}, {'B', 1, 300}}, 0},
        CommandCase{"DeleteLast", 4, CMD_DELETE_EVENT, {{'A', 1, 100}, {'A', 2, 200}}, 2}),
    [](const testing::TestParamInfo<CommandCase>& param) { return std::string(param.param.name); });

TEST_F(EventEditingTest, RightClickFixesLineMacroAndEvent) {
    view.topIndex = 2;  // scrolled: the first visible line is line 2
    RightClickLine(3);
    EXPECT_EQ(program.editing.currentEventLine, 3);
    EXPECT_EQ(view.selection, 3);
    EXPECT_EQ(program.editing.menuLineCount, 5);
    EXPECT_EQ(program.editing.editMacroIndex, 1);
    EXPECT_EQ(program.editing.editEventIndex, 1);
    ASSERT_EQ(view.menuOpenedAt.size(), 1u);
    EXPECT_EQ(view.menuOpenedAt[0].y, view.cursorY);
}

TEST_F(EventEditingTest, NoMenuBelowTheLastLineOutsideTheListOrWhileRecording) {
    // The five lines are numbered 0 to 4, so 5 is the first position below the list's content.
    RightClickLine(5);
    EXPECT_TRUE(view.menuOpenedAt.empty());
    EXPECT_EQ(view.selection, -1);
    EXPECT_EQ(program.editing.editEventIndex, 0);  // no selection counts as event 0

    view.PointAtLine(1);
    view.cursorX = view.listRect.right;  // right edge is outside
    OpenEventMenu(program, view);
    EXPECT_TRUE(view.menuOpenedAt.empty());

    program.editing.isRecording = 1;
    // A marker value: it must still be 9 after the click, which shows that recording stops the
    // handler before it stores a line.
    program.editing.currentEventLine = 9;
    RightClickLine(1);
    EXPECT_TRUE(view.menuOpenedAt.empty());
    EXPECT_EQ(program.editing.currentEventLine, 9);

    program.editing.isRecording = 0;
    program.page.page = PAGE_MAIN;
    RightClickLine(1);
    EXPECT_TRUE(view.menuOpenedAt.empty());
}

TEST_F(EventEditingTest, EmptyListTakesBothAddsAtTheStart) {
    for (int command : {CMD_ADD_FORWARD_FIRST + 3, CMD_ADD_BACKWARD_FIRST + 3}) {
        SCOPED_TRACE(command);
        // Both passes share one program, and the first leaves an event in macro 0. SetEvents
        // empties the record again, and Clear empties the list, which ShowMacroEvents filled while
        // that event was still there.
        view.macroSelection = 0;
        ShowMacroEvents(program, view, 0);
        SetEvents(0, {});
        view.Clear();
        RightClickLine(7);  // anywhere inside an empty list
        ASSERT_EQ(view.menuOpenedAt.size(), 1u);
        view.menuOpenedAt.clear();
        Command(command);
        EXPECT_EQ(Events(0), (std::vector<Event>{{0xF1, 2, 30}}));
        EXPECT_EQ(program.editing.currentEventLine, 0);
        EXPECT_EQ(view.selection, 0);
    }
}

TEST_F(EventEditingTest, EmptyListModifyAndDeleteChangeNothing) {
    view.macroSelection = 0;
    view.Clear();
    RightClickLine(0);
    Command(CMD_MODIFY_DELAY);
    EXPECT_EQ(view.editorOpenings, 0);
    Command(CMD_DELETE_EVENT);
    EXPECT_EQ(program.macros.macros[0].eventCount, 0);
    EXPECT_EQ(program.editing.currentEventLine, 0);
}

TEST_F(EventEditingTest, CommandsIgnoredWhileRecordingOrWithoutMacro) {
    RightClickLine(2);
    // Recording starts after the menu was opened, so the commands have to check for it themselves
    // and cannot rely on the menu being refused.
    program.editing.isRecording = 1;
    Command(CMD_ADD_FORWARD_FIRST);
    Command(CMD_DELETE_EVENT);
    EXPECT_EQ(Events(1).size(), 3u);

    program.editing.isRecording = 0;
    view.macroSelection = -1;  // an empty table: the macro list has no selection
    RightClickLine(2);
    EXPECT_EQ(program.editing.editMacroIndex, -1);
    Command(CMD_ADD_FORWARD_FIRST);
    Command(CMD_DELETE_EVENT);
    EXPECT_EQ(Events(1).size(), 3u);
    program.editing.currentEventLine = 3;
    Command(CMD_MODIFY_DELAY);
    EXPECT_EQ(view.editorOpenings, 0);
}

TEST_F(EventEditingTest, ModifyDelayOpensTheEditorOnDelayLinesOnly) {
    RightClickLine(2);
    Command(CMD_MODIFY_DELAY);
    EXPECT_EQ(view.editorOpenings, 0);
    RightClickLine(3);
    Command(CMD_MODIFY_DELAY);
    EXPECT_EQ(view.editorOpenings, 1);
    EXPECT_EQ(Events(1).size(), 3u);
}

TEST_F(EventEditingTest, InsertStopsAt254EventsWithOverflow) {
    MacroRecord& r = program.macros.macros[1];
    // One below the limit: the next insert, at the end, is the last that fits.
    r.eventCount = 253;
    InsertMacroEvent(program, 1, 253, 0xF0, ACTION_DOWN);
    EXPECT_EQ(r.eventCount, 254);
    EXPECT_TRUE(ui.Messages().empty());

    // The current line and the first event are noted here to show that the refused insert neither
    // shifts events nor moves the selection.
    const int line = program.editing.currentEventLine;
    const MacroEvent before = r.events[0];
    InsertMacroEvent(program, 1, 0, 0xF1, ACTION_UP);
    EXPECT_EQ(r.eventCount, 254);
    EXPECT_EQ(r.events[0].virtualKey, before.virtualKey);
    EXPECT_EQ(program.editing.currentEventLine, line);
    EXPECT_EQ(ui.Messages(), std::vector<std::wstring>{L"Overflow!!!"});
}

TEST_F(EventEditingTest, OverflowIsShownWithoutHoldingTheLock) {
    program.macros.macros[1].eventCount = 254;
    bool lockFree = false;
    ui.onMessageBox = [&](const std::wstring&) {
        // The lock is recursive, so a try_lock on this thread would succeed even while
        // InsertMacroEvent held it. Only another thread can tell, and it is joined inside the
        // callback so that the result is taken while the message is still up.
        std::thread other([&] {
            lockFree = program.lock.try_lock();
            if (lockFree) program.lock.unlock();
        });
        other.join();
    };
    InsertMacroEvent(program, 1, 0, 0xF0, ACTION_DOWN);
    EXPECT_TRUE(lockFree);
}

TEST_F(EventEditingTest, DeletingTheOnlyEventEmptiesTheList) {
    SetEvents(1, {{'A', 1, 0}});
    ShowMacroEvents(program, view, 1);
    RightClickLine(0);
    Command(CMD_DELETE_EVENT);
    EXPECT_EQ(program.macros.macros[1].eventCount, 0);
    EXPECT_TRUE(view.lines.empty());
    EXPECT_EQ(program.editing.currentEventLine, 0);
}

struct DelayCase {
    const char* name;
    std::wstring typed;
    uint16_t stored;
};

class DelayEditTest : public EventEditingTest, public testing::WithParamInterface<DelayCase> {};

TEST_P(DelayEditTest, StoresThePauseOfTheEditedLine) {
    const DelayCase& c = GetParam();
    RightClickLine(3);
    Command(CMD_MODIFY_DELAY);
    view.lines[3] = c.typed;  // what the editor put into the line
    CommitDelayEdit(program, view);
    EXPECT_EQ(program.macros.macros[1].events[1].delayMs, c.stored);
    EXPECT_EQ(view.lines[3], L"    " + std::to_wstring(c.stored) + L"ms");
    CommitDelayEdit(program, view);  // the second notification of the same edit
    EXPECT_EQ(program.macros.macros[1].events[1].delayMs, c.stored);
    EXPECT_EQ(program.macros.macros[1].events[0].delayMs, 100);
}

// Reading skips leading blanks and stops at the first character that is no digit, so "25ms0" gives
// 25 and "abc" gives 0. Too large a number keeps its low 16 bits: 70000 - 65536 = 4464. The 251
// for -5 follows the byte rule tested below.
INSTANTIATE_TEST_SUITE_P(Typed, DelayEditTest,
                         testing::Values(DelayCase{"Plain", L"250", 250}, DelayCase{"WithUnit", L"250ms", 250},
                                         DelayCase{"LeadingBlanks", L"  250", 250},
                                         DelayCase{"Unchanged", L"    200ms", 200},
                                         DelayCase{"DigitsAfterUnit", L"25ms0", 25},
                                         DelayCase{"NoDigits", L"abc", 0},
                                         DelayCase{"TooLarge", L"70000", 4464},
                                         DelayCase{"Negative", L"-5", 251},
                                         DelayCase{"Largest", L"65535ms", 65535}),
                         [](const testing::TestParamInfo<DelayCase>& param) { return std::string(param.param.name); });

// The value is split by a division by 256 that rounds towards zero, and the low 8 bits of
// remainder and quotient form the two bytes. -300 gives remainder -44 (0xD4) and quotient -1
// (0xFF), hence 0xFFD4, where plain truncation would give 0xFED4. -5 gives remainder -5 (0xFB) and
// quotient 0, hence 251.
TEST(DelayFromTypedTest, ByteRule) {
    EXPECT_EQ(DelayFromTyped(-300), 0xFFD4);  // low byte -44, high byte -1
    EXPECT_EQ(DelayFromTyped(65536), 0);
    EXPECT_EQ(DelayFromTyped(INT32_MAX), 0xFFFF);
}

TEST_F(EventEditingTest, EndingAnEditOnAKeyLineKeepsEveryPause) {
    // Ctrl+A typed into the list opens the editor on whatever line is
    // selected; ending it must not store the 0 a key line's text gives.
    RightClickLine(2);
    CommitDelayEdit(program, view);
    EXPECT_EQ(Events(1), (std::vector<Event>{{'A', 1, 100}, {'A', 2, 200}, {'B', 1, 300}}));
    EXPECT_EQ(view.lines[2], UP + L"A");

    program.editing.currentEventLine = 7;  // below the last line
    CommitDelayEdit(program, view);
    EXPECT_EQ(Events(1), (std::vector<Event>{{'A', 1, 100}, {'A', 2, 200}, {'B', 1, 300}}));
}

TEST_F(EventEditingTest, CommitWithoutMacroDoesNothing) {
    RightClickLine(3);
    // The macro list still has macro 1 selected, so this shows that the commit goes by the macro
    // index stored when the menu opened.
    program.editing.editMacroIndex = -1;
    view.lines[3] = L"5";
    CommitDelayEdit(program, view);
    EXPECT_EQ(program.macros.macros[1].events[1].delayMs, 200);
    EXPECT_EQ(view.lines[3], L"5");  // not rebuilt either
}

// The keyboard's way to the menu's edits: the selected line stands for the
// clicked one, and every command then does what it does after a right-click
// on that line.
TEST(EventListKeysTest, TheContextKeyMenuActsAsARightClickOnTheSelectedLine) {
    // A program and view of their own for each side, so a command run by key cannot influence the
    // same command run by pointer. No user interface is attached; three events stay far below the
    // count at which the overflow message would need one.
    struct Bench {
        Program program;
        fakes::MacroEditorFake view;
        Bench() {
            program.page.page = PAGE_ADVANCED;
            program.macros.macroCount = 2;
            MacroRecord& r = program.macros.macros[1];
            r.events[0] = {'A', 1, 100};
            r.events[1] = {'A', 2, 200};
            r.events[2] = {'B', 1, 300};
            r.eventCount = 3;
            view.macroLines = {L"empty", L"abc"};
            view.macroSelection = 1;
            ShowMacroEvents(program, view, 1);
        }
        std::vector<MacroEvent> Events() {
            const MacroRecord& r = program.macros.macros[1];
            return std::vector<MacroEvent>(r.events.begin(), r.events.begin() + r.eventCount);
        }
    };
    // All five lines meet each kind of command, key lines and pause lines alike, with fresh
    // benches for every pair.
    for (int line = 0; line < 5; ++line) {
        for (int command : {CMD_ADD_FORWARD_FIRST + 1, CMD_ADD_BACKWARD_FIRST + 4, CMD_DELETE_EVENT, CMD_MODIFY_DELAY}) {
            SCOPED_TRACE(testing::Message() << "line " << line << " command " << command);
            Bench byKey, byPointer;
            byKey.view.SelectLine(line);
            OpenEventMenuAtSelection(byKey.program, byKey.view);
            ASSERT_EQ(byKey.view.menuOpenedAt.size(), 1u);
            // Under the selected line, at the list's left edge.
            EXPECT_EQ(byKey.view.menuOpenedAt[0].x, byKey.view.listRect.left);
            EXPECT_EQ(byKey.view.menuOpenedAt[0].y, byKey.view.listRect.top + (line + 1) * byKey.view.itemHeight);
            byPointer.view.PointAtLine(line);
            OpenEventMenu(byPointer.program, byPointer.view);
            RunEventMenuCommand(byKey.program, byKey.view, command);
            RunEventMenuCommand(byPointer.program, byPointer.view, command);
            const std::vector<MacroEvent> a = byKey.Events(), b = byPointer.Events();
            ASSERT_EQ(a.size(), b.size());
            for (size_t k = 0; k < a.size(); ++k) {
                EXPECT_EQ(a[k].virtualKey, b[k].virtualKey);
                EXPECT_EQ(a[k].action, b[k].action);
                EXPECT_EQ(a[k].delayMs, b[k].delayMs);
            }
            EXPECT_EQ(byKey.program.editing.currentEventLine, byPointer.program.editing.currentEventLine);
            EXPECT_EQ(byKey.view.selection, byPointer.view.selection);
            EXPECT_EQ(byKey.view.editorOpenings, byPointer.view.editorOpenings);
        }
    }
}

TEST_F(EventEditingTest, TheContextKeyOnAnEmptyListOpensAtItsTopAndAddsTheFirstEvent) {
    SetEvents(1, {});
    ShowMacroEvents(program, view, 1);
    OpenEventMenuAtSelection(program, view);
    ASSERT_EQ(view.menuOpenedAt.size(), 1u);
    EXPECT_EQ(view.menuOpenedAt[0].x, view.listRect.left);
    // With no selected line to open under, the menu starts at the top edge and not one line height
    // lower.
    EXPECT_EQ(view.menuOpenedAt[0].y, view.listRect.top);
    Command(CMD_ADD_BACKWARD_FIRST);
    EXPECT_EQ(Events(1), (std::vector<Event>{{0xF0, 1, 30}}));
    EXPECT_EQ(view.selection, 0);

    // Not while recording, and not off the macro page.
    view.menuOpenedAt.clear();
    // The two obstacles are tried one at a time: recording is switched off again before the page
    // changes, so neither hides a failure of the other.
    program.editing.isRecording = 1;
    OpenEventMenuAtSelection(program, view);
    program.editing.isRecording = 0;
    program.page.page = PAGE_MAIN;
    OpenEventMenuAtSelection(program, view);
    EXPECT_TRUE(view.menuOpenedAt.empty());
}

TEST_F(EventEditingTest, F2EditsThePauseOfTheSelectedEvent) {
    struct Case {
        int selected;
        int edited;  // line the editor opens on, -1 for none
    } cases[] = {
        {3, 3},   // a delay line as it is
        {2, 3},   // a key line: its event's own pause, on the line after it
        {0, 1},
        {4, 3},   // the last event has no line after it: the pause before it
        {-1, -1}, // nothing selected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        view.editorOpenings = 0;
        view.SelectLine(c.selected);
        // No menu was opened in this test, so the function has to fix the line, macro and event
        // itself, or the commit below would store the pause in the wrong place.
        EditSelectedDelay(program, view);
        EXPECT_EQ(view.editorOpenings, c.edited < 0 ? 0 : 1);
        if (c.edited < 0) continue;
        EXPECT_EQ(view.selection, c.edited);
        // Enter in the editor: the typed pause lands on the event of the line.
        view.lines[static_cast<size_t>(c.edited)] = L"42";
        CommitDelayEdit(program, view);
        // The edited line is odd, so halving it gives the event before it: 3 / 2 = 1 and 1 / 2 =
        // 0.
        EXPECT_EQ(program.macros.macros[1].events[c.edited / 2].delayMs, 42);
        EXPECT_EQ(view.selection, c.edited);
    }
    // A single event shows no pause; nor while recording.
    SetEvents(1, {{'A', 1, 100}});
    ShowMacroEvents(program, view, 1);
    view.SelectLine(0);
    view.editorOpenings = 0;
    EditSelectedDelay(program, view);
    SetEvents(1, {{'A', 1, 100}, {'A', 2, 200}});
    ShowMacroEvents(program, view, 1);
    view.SelectLine(1);
    program.editing.isRecording = 1;
    EditSelectedDelay(program, view);
    EXPECT_EQ(view.editorOpenings, 0);
}

TEST_F(EventEditingTest, DeleteKeyDeletesTheSelectedEventAsTheMenuDoes) {
    view.SelectLine(3);  // the pause after event 1 stands for event 1
    // The key goes straight to the deletion with no menu before it, so the event must come from
    // the selected line.
    DeleteSelectedEvent(program, view);
    EXPECT_EQ(Events(1), (std::vector<Event>{{'A', 1, 100}, {'B', 1, 300}}));
    EXPECT_EQ(view.selection, 1);
    view.SelectLine(0);
    DeleteSelectedEvent(program, view);
    EXPECT_EQ(Events(1), (std::vector<Event>{{'B', 1, 300}}));
    EXPECT_EQ(view.selection, 0);

    program.editing.isRecording = 1;
    DeleteSelectedEvent(program, view);
    EXPECT_EQ(Events(1).size(), 1u);
    program.editing.isRecording = 0;
    view.macroSelection = -1;  // no macro: the menu's Delete changes nothing either
    DeleteSelectedEvent(program, view);
    EXPECT_EQ(Events(1).size(), 1u);
    // Selecting the macro again makes the same call work, which shows that the two refusals above
    // left nothing behind that blocks later edits.
    view.macroSelection = 1;
    DeleteSelectedEvent(program, view);
    EXPECT_TRUE(Events(1).empty());
    EXPECT_TRUE(view.lines.empty());
    DeleteSelectedEvent(program, view);  // an empty list: nothing to delete
    EXPECT_EQ(program.macros.macros[1].eventCount, 0);
}

// The commands form three runs: 32780 to 32781, 32802 to 32807 and 32809 to 32814. The rejected
// numbers include the neighbours of each run, among them 32808, the gap between the two groups of
// adds.
TEST(EventMenuCommandTest, KnowsItsCommands) {
    for (int c : {32780, 32781, 32802, 32807, 32809, 32814}) EXPECT_TRUE(IsEventMenuCommand(c)) << c;
    for (int c : {32779, 32782, 32801, 32808, 32815, 32800}) EXPECT_FALSE(IsEventMenuCommand(c)) << c;
}

}  // namespace
}  // namespace kdx
