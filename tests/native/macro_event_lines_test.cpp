#include <gtest/gtest.h>

#include <vector>

#include "base/program.h"
#include "macro/event_lines.h"
#include "macro/key_names.h"

namespace kdx {
namespace {

const std::wstring DOWN = L"[\u2193]";
const std::wstring UP = L"[\u2191]";

// Behaves like the list box: lines, a selection, the repeat-count box.
class ListView : public EventListView {
public:
    void AppendLine(const std::wstring& text) override { lines.push_back(text); }
    int LineCount() override { return static_cast<int>(lines.size()); }
    void Clear() override { lines.clear(); }
    // Notes each request unchecked, so a line past the end is recorded as it was asked for.
    void SelectLine(int line) override { selections.push_back(line); }
    void SetRepeatCountText(const std::wstring& text) override { repeatText = text; }
    void EnableRepeatCount(bool enabled) override { repeatEnabled = enabled; }

    std::vector<std::wstring> lines;
    std::vector<int> selections;
    // A marker that the list code is not expected to write, so it shows whether the repeat box was
    // touched at all.
    std::wstring repeatText = L"untouched";
    bool repeatEnabled = true;
};

class RepaintCounter : public UiPort {
public:
    void MessageBox(const std::wstring&) override {}
    void RequestRepaint() override { ++repaints; }
    std::optional<std::wstring> AskOpenFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::wstring> AskSaveFile(const FileDialogRequest&) override { return std::nullopt; }
    int repaints = 0;
};

class EventLinesTest : public testing::Test {
protected:
    // Two macros exist; a test that fills only macro 0 can use macro 1 as the empty one.
    EventLinesTest() {
        program.ports.ui = &ui;
        program.macros.macroCount = 2;
    }
    MacroRecord& Macro(int i) { return program.macros.macros[i]; }
    // Leaves the repeat fields alone and does not clear events beyond the new count.
    void SetEvents(int macro, std::initializer_list<MacroEvent> events) {
        int k = 0;
        for (const MacroEvent& e : events) Macro(macro).events[k++] = e;
        Macro(macro).eventCount = static_cast<uint8_t>(k);
    }

    Program program;
    RepaintCounter ui;
    ListView view;
};

TEST_F(EventLinesTest, KeyLinesWithThePauseBetweenThem) {
    SetEvents(1, {{'A', ACTION_DOWN, 120}, {0xF0, ACTION_UP, 0}, {0xA0, ACTION_DOWN, 65535}});
    ShowMacroEvents(program, view, 1);
    // The pause after the last event has no line.
    EXPECT_EQ(view.lines, (std::vector<std::wstring>{DOWN + L"A", L"    120ms", UP + L"Left_Key", L"    0ms",
                                                     DOWN + L"LSHIFT"}));
    EXPECT_EQ(program.editing.downEventCount, 2);
    EXPECT_EQ(program.editing.upEventCount, 1);
    EXPECT_EQ(ui.repaints, 3);  // one per event, so the counters on the page follow
}

TEST_F(EventLinesTest, OneEventIsOneLineAndOtherActionsCountNothing) {
    // Action 0 is neither press nor release, so the key name stands without an arrow and neither
    // counter moves.
    SetEvents(0, {{'B', 0, 30}});
    ShowMacroEvents(program, view, 0);
    EXPECT_EQ(view.lines, std::vector<std::wstring>{L"B"});
    EXPECT_EQ(program.editing.downEventCount, 0);
    EXPECT_EQ(program.editing.upEventCount, 0);
}

TEST_F(EventLinesTest, ShowStartsFromAnEmptyListAndZeroCounters) {
    SetEvents(0, {{'A', ACTION_DOWN, 1}, {'B', ACTION_DOWN, 1}, {'B', ACTION_UP, 1}, {'A', ACTION_UP, 1}});
    ShowMacroEvents(program, view, 0);
    // The second call must not add to the first: four keys and three pauses make 7 lines both
    // times.
    ShowMacroEvents(program, view, 0);
    EXPECT_EQ(view.lines.size(), 7u);
    EXPECT_EQ(program.editing.downEventCount, 2);
    EXPECT_EQ(program.editing.upEventCount, 2);

    // An empty macro empties the list and the counters but leaves the box alone.
    view.repeatText = L"untouched";
    ShowMacroEvents(program, view, 1);
    EXPECT_TRUE(view.lines.empty());
    EXPECT_EQ(program.editing.downEventCount, 0);
    EXPECT_EQ(view.repeatText, L"untouched");
}

TEST_F(EventLinesTest, RepeatBoxShowsTheCountOnlyInRepeatMode) {
    // Just mode 1 shows the stored count and leaves the box enabled; modes 0 and 2 show 1 and
    // disable it, although 7 is stored.
    const struct {
        uint8_t mode;
        uint16_t count;
        const wchar_t* text;
        bool enabled;
    } cases[] = {{1, 65535, L"65535", true}, {1, 0, L"0", true}, {0, 7, L"1", false}, {2, 7, L"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << "/" << c.count);
        SetEvents(0, {{'A', ACTION_DOWN, 0}});
        Macro(0).repeatMode = c.mode;
        Macro(0).repeatCount = c.count;
        ShowMacroEvents(program, view, 0);
        EXPECT_EQ(view.repeatText, c.text);
        EXPECT_EQ(view.repeatEnabled, c.enabled);
    }
}

TEST_F(EventLinesTest, SelectionFollowsTheLastLineOnlyWhileRecording) {
    SetEvents(0, {{'A', ACTION_DOWN, 5}, {'A', ACTION_UP, 5}, {'C', ACTION_DOWN, 5}});
    program.editing.isRecording = 1;
    // Recording adds one event at a time, and each call selects the key line just added: 0, then
    // 2, then 4, with the pauses on 1 and 3.
    for (int k = 0; k < 3; ++k) AppendEventLines(program, view, 0, k);
    EXPECT_EQ(view.selections, (std::vector<int>{0, 2, 4}));

    // Outside recording the request names currentEventLine, even past the end.
    program.editing.isRecording = 0;
    program.editing.currentEventLine = 40;
    view.selections.clear();
    ShowMacroEvents(program, view, 0);
    EXPECT_EQ(view.selections, (std::vector<int>{40, 40, 40}));
}

TEST_F(EventLinesTest, FullMacroEndsWithEvent254AndIndicesOutsideTheTableDoNothing) {
    Macro(0).eventCount = 255;
    for (int k = 0; k < 255; ++k) Macro(0).events[k] = {'0', ACTION_DOWN, static_cast<uint16_t>(k)};
    Macro(0).events[254] = {0xF1, ACTION_UP, 9};
    ShowMacroEvents(program, view, 0);
    ASSERT_EQ(view.lines.size(), 509u);
    EXPECT_EQ(view.lines[507], L"    253ms");
    EXPECT_EQ(view.lines[508], UP + L"Right_Key");

    view.lines.clear();
    AppendEventLines(program, view, 12, 0);
    AppendEventLines(program, view, -1, 0);
    // 255 equals the event count but is one past the last event index, 254.
    AppendEventLines(program, view, 0, 255);
    AppendEventLines(program, view, 0, -1);
    ShowMacroEvents(program, view, 12);
    EXPECT_TRUE(view.lines.empty());
}

}  // namespace
}  // namespace kdx
