// The advanced page's macro list and event list in memory, as the recorder and
// the event editing see them. Behaves as the system's list box does where the
// program relies on it: selecting a line that does not exist clears the
// selection, emptying the list clears it too, appending does not move it.
// A right-click is described by the list's screen rectangle, its first
// visible line, its line height and the cursor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "macro/event_editing.h"

namespace kdx::fakes {

class MacroEditorFake : public MacroEditorView {
public:
    // Event list and repeat-count box.
    void AppendLine(const std::wstring& text) override { lines.push_back(text); }
    int LineCount() override { return static_cast<int>(lines.size()); }
    void Clear() override {
        lines.clear();
        selection = -1;
    }
    void SelectLine(int line) override { selection = line >= 0 && line < LineCount() ? line : -1; }
    void SetRepeatCountText(const std::wstring& text) override { repeatText = text; }
    void EnableRepeatCount(bool enabled) override { repeatEnabled = enabled; }
    std::optional<std::wstring> FixedDelayText() override { return fixedDelayText; }

    // Macro list.
    int MacroLineCount() override { return static_cast<int>(macroLines.size()); }
    int SelectedMacroLine() override { return macroSelection; }
    std::wstring MacroLineText(int line) override {
        return line >= 0 && line < MacroLineCount() ? macroLines[line] : std::wstring();
    }

    int SelectedLine() override { return selection; }
    std::wstring LineText(int line) override { return line >= 0 && line < LineCount() ? lines[line] : std::wstring(); }
    void FocusEventList() override { eventListFocused = true; }
    void BeginLineEdit() override { ++editorOpenings; }

    Rect ListScreenRect() override { return listRect; }
    int TopIndex() override { return topIndex; }
    int ItemHeight() override { return itemHeight; }
    void CursorPos(int32_t& x, int32_t& y) override {
        x = cursorX;
        y = cursorY;
    }
    void TrackContextMenu(int32_t x, int32_t y) override { menuOpenedAt.push_back({x, y}); }
    Rect LineScreenRect(int line) override {
        const int32_t top = listRect.top + (line - topIndex) * itemHeight;
        return {listRect.left, top, listRect.right, top + itemHeight};
    }

    // Puts the cursor over a line of the list (relative to the first visible one).
    void PointAtLine(int line) {
        cursorX = listRect.left + 5;
        cursorY = listRect.top + (line - topIndex) * itemHeight + itemHeight / 2;
    }

    std::vector<std::wstring> lines;
    int selection = -1;
    std::wstring repeatText = L"7";
    bool repeatEnabled = true;
    std::vector<std::wstring> macroLines;
    int macroSelection = -1;
    bool eventListFocused = false;
    int editorOpenings = 0;

    Rect listRect{100, 200, 300, 400};
    int topIndex = 0;
    int itemHeight = 16;
    int32_t cursorX = 0, cursorY = 0;
    struct At {
        int32_t x, y;
    };
    std::vector<At> menuOpenedAt;
    // The recorder's fixed-pause box; none unless a test gives one.
    std::optional<std::wstring> fixedDelayText;
};

}  // namespace kdx::fakes
