// The child controls of the advanced page: the four of every skin, and the
// boxes of the recorder's fixed pause and the macro's variation where the
// skin places them. The objects live for the whole run; their windows exist
// only while the page is shown.
#pragma once

#include <windows.h>

#include <string>

#include "framework/win32/controls.h"
#include "ui/controls/win32/editable_list.h"
#include "ui/macro_list.h"

namespace kdx {
struct SkinTables;
}

namespace kdx::win {

class MacroPageControls : public MacroPageView {
public:
    // Repeat-count box, name box, macro list, event list, in this order;
    // then the fixed-pause and variation boxes.
    void Create(HWND parent, const SkinTables& skin);
    // In the same order as they were created.
    void Destroy();
    // Moves the existing controls to the tables' rectangles (after a change
    // of display scale); their contents, selection and focus stay.
    void Place(const SkinTables& skin);
    // After Place for a change from one DPI to another: the lists' line
    // height in proportion, and the boxes lay their text out for `font`.
    // (Place's resize has ended an in-place edit, keeping its text, as any
    // resize of the list does.)
    void FollowScale(int oldDpi, int newDpi, HFONT font);
    bool Exist() const { return m_macroList.GetSafeHwnd() != nullptr; }

    fw::CEdit& RepeatCountBox() { return m_repeatCount; }
    fw::CEdit& NameBox() { return m_name; }
    fw::CListBox& MacroList() { return m_macroList; }
    fw::CListBox& EventList() { return m_eventList; }

    // EventListView
    void AppendLine(const std::wstring& text) override;
    int LineCount() override;
    void Clear() override;
    void SelectLine(int line) override;
    void SetRepeatCountText(const std::wstring& text) override;
    void EnableRepeatCount(bool enabled) override;
    std::optional<std::wstring> VariationText() override;
    void SetVariationText(const std::wstring& text) override;
    std::optional<std::wstring> FixedDelayText() override;
    void SetFixedDelayText(const std::wstring& text) override;

    // MacroPageView
    int MacroLineCount() override;
    void AppendMacroLine(const std::wstring& text) override;
    void DeleteMacroLine(int line) override;
    std::wstring MacroLineText(int line) override;
    int SelectedMacroLine() override;
    void SelectMacroLine(int line) override;
    void FocusMacroList() override;
    std::wstring NameText() override;
    void SetNameText(const std::wstring& text) override;
    std::wstring RepeatCountText() override;

private:
    fw::CEdit m_repeatCount;
    fw::CEdit m_name;
    fw::CListBox m_macroList;
    CEditableListBox m_eventList;
    fw::CEdit m_fixedDelay;
    fw::CEdit m_variation;
};

}  // namespace kdx::win
