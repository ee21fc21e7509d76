// The advanced page's four controls kept in memory, behaving as the system's
// list boxes and edit boxes do where the program relies on it: deleting the
// selected line leaves no selection, selecting a line that does not exist
// clears the selection, appending does not move it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/macro_list.h"

namespace kdx::fakes {

class MacroPageFake : public MacroPageView {
public:
    // Event list and repeat-count box.
    void AppendLine(const std::wstring& text) override { eventLines.push_back(text); }
    int LineCount() override { return static_cast<int>(eventLines.size()); }
    void Clear() override {
        eventLines.clear();
        eventSelection = -1;
    }
    void SelectLine(int line) override { eventSelection = line >= 0 && line < LineCount() ? line : -1; }
    void SetRepeatCountText(const std::wstring& text) override { repeatText = text; }
    void EnableRepeatCount(bool enabled) override { repeatEnabled = enabled; }
    std::wstring RepeatCountText() override { return repeatText; }
    // The variation and fixed-pause boxes; nothing when the skin has none.
    std::optional<std::wstring> VariationText() override { return variationText; }
    void SetVariationText(const std::wstring& text) override {
        if (variationText) variationText = text;
    }
    std::optional<std::wstring> FixedDelayText() override { return fixedDelayText; }
    void SetFixedDelayText(const std::wstring& text) override {
        if (fixedDelayText) fixedDelayText = text;
    }

    // Macro list.
    int MacroLineCount() override { return static_cast<int>(macroLines.size()); }
    void AppendMacroLine(const std::wstring& text) override { macroLines.push_back(text); }
    void DeleteMacroLine(int line) override {
        if (line < 0 || line >= MacroLineCount()) return;
        macroLines.erase(macroLines.begin() + line);
        if (macroSelection == line) macroSelection = -1;
        else if (macroSelection > line) --macroSelection;
    }
    std::wstring MacroLineText(int line) override {
        return line >= 0 && line < MacroLineCount() ? macroLines[line] : std::wstring();
    }
    int SelectedMacroLine() override { return macroSelection; }
    void SelectMacroLine(int line) override { macroSelection = line >= 0 && line < MacroLineCount() ? line : -1; }
    void FocusMacroList() override { macroListFocused = true; }

    // Name box.
    std::wstring NameText() override { return nameText; }
    void SetNameText(const std::wstring& text) override { nameText = text; }

    std::vector<std::wstring> eventLines;
    int eventSelection = -1;
    std::wstring repeatText = L"1";
    bool repeatEnabled = false;
    std::optional<std::wstring> variationText = std::wstring(L"0");
    std::optional<std::wstring> fixedDelayText = std::wstring(L"30");
    std::vector<std::wstring> macroLines;
    int macroSelection = -1;
    bool macroListFocused = false;
    std::wstring nameText;
};

}  // namespace kdx::fakes
