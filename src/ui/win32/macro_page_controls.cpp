/*
 * Makes, moves and destroys the child windows of the advanced page and passes text, lines and
 * selection between them and the callers of the view interface. Positions come from the skin
 * tables, both when the windows are created and when Place moves them. Two of the edit boxes exist
 * only where the skin has a rectangle for them, so the code that touches those tests their handle
 * first, while the accessors of the other controls expect Create to have run.
 */
#include "ui/win32/macro_page_controls.h"

#include <utility>

#include "base/win32/resource.h"
#include "macro/macro_model.h"
#include "ui/skin/skin_tables.h"

namespace kdx::win {
namespace {

constexpr DWORD EDIT_STYLE = WS_CHILD | WS_VISIBLE | ES_CENTER | ES_WANTRETURN;
// Without LBS_SORT the lines stay in the order they were added, so a line's index is its position
// in the sequence. LBS_NOTIFY has the list report selection changes and double clicks to the
// parent.
constexpr DWORD LIST_STYLE = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY;

RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
// An empty or inverted rectangle, such as 0, 0, 0, 0, means the skin has no place for the control.
bool Placed(const Rect& r) { return r.right > r.left && r.bottom > r.top; }
// The pauses are numbers of milliseconds up to 65535.
constexpr int PAUSE_DIGITS = 5;

// No value means there is no such box on this skin; an empty string means the box is there and the
// user left it blank.
std::optional<std::wstring> TextOf(const fw::CEdit& box) {
    if (box.GetSafeHwnd() == nullptr) return std::nullopt;
    return box.GetWindowText();
}

}  // namespace

void MacroPageControls::Place(const SkinTables& skin) {
    // Handle and rectangle are paired here, so a control added to the page needs its own entry or
    // it stays behind on a change of scale. Controls without a window are skipped.
    const std::pair<HWND, Rect> controls[] = {{m_repeatCount.GetSafeHwnd(), skin.countEditRect},
                                              {m_name.GetSafeHwnd(), skin.nameEditRect},
                                              {m_macroList.GetSafeHwnd(), skin.macroListRect},
                                              {m_eventList.GetSafeHwnd(), skin.eventListRect},
                                              {m_fixedDelay.GetSafeHwnd(), skin.fixedDelayEditRect},
                                              {m_variation.GetSafeHwnd(), skin.variationEditRect}};
    for (const auto& [hwnd, r] : controls)
        if (hwnd != nullptr)
            ::SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
}

// The boxes only borrow the font: WM_SETFONT hands over no ownership, so the caller must keep it
// alive for as long as they use it.
void MacroPageControls::FollowScale(int oldDpi, int newDpi, HFONT font) {
    for (HWND box : {m_repeatCount.GetSafeHwnd(), m_name.GetSafeHwnd(), m_fixedDelay.GetSafeHwnd(),
                     m_variation.GetSafeHwnd()})
        if (box != nullptr && font != nullptr) ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (oldDpi <= 0 || newDpi <= 0) return;
    for (HWND list : {m_macroList.GetSafeHwnd(), m_eventList.GetSafeHwnd()}) {
        if (list == nullptr) continue;
        // The new height is worked out from the present one, not from a base value, so each change
        // of DPI must be applied exactly once: 16 pixels going from 96 to 144 become 24, and a
        // second call would make them 36. An error answer is negative and leaves the height alone.
        const LRESULT height = ::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
        if (height > 0)
            ::SendMessageW(list, LB_SETITEMHEIGHT, 0, ::MulDiv(static_cast<int>(height), newDpi, oldDpi));
    }
}

void MacroPageControls::Create(HWND parent, const SkinTables& skin) {
    // The macro list stands for the whole set: while it has a window, a second call makes nothing.
    if (Exist()) return;
    m_repeatCount.Create(EDIT_STYLE, ToRect(skin.countEditRect), parent, IDC_REPEAT_COUNT_EDIT);
    m_name.Create(EDIT_STYLE, ToRect(skin.nameEditRect), parent, IDC_MACRO_NAME_EDIT);
    // A name longer than the record holds would be cut on adding; the box
    // takes no more than fits.
    m_name.SendMessage(EM_LIMITTEXT, MACRO_NAME_UNITS - 1);
    m_macroList.Create(LIST_STYLE, ToRect(skin.macroListRect), parent, IDC_MACRO_LIST);
    m_eventList.Create(LIST_STYLE, ToRect(skin.eventListRect), parent, IDC_EVENT_LIST);
    // Only where the skin has a place for them (a skin of its own may not).
    const std::pair<fw::CEdit*, std::pair<Rect, int>> boxes[] = {
        {&m_fixedDelay, {skin.fixedDelayEditRect, IDC_FIXED_DELAY_EDIT}},
        {&m_variation, {skin.variationEditRect, IDC_VARIATION_EDIT}}};
    // ES_NUMBER keeps typed input to digits. The text limit counts digits, not the value, so 70000
    // still fits in the box.
    for (const auto& [box, place] : boxes) {
        if (!Placed(place.first)) continue;
        box->Create(EDIT_STYLE | ES_NUMBER, ToRect(place.first), parent, place.second);
        box->SendMessage(EM_LIMITTEXT, PAUSE_DIGITS);
    }
}

void MacroPageControls::Destroy() {
    m_repeatCount.DestroyWindow();
    m_name.DestroyWindow();
    m_macroList.DestroyWindow();
    m_eventList.DestroyWindow();
    // These two may never have been created, depending on the skin.
    if (m_fixedDelay.GetSafeHwnd() != nullptr) m_fixedDelay.DestroyWindow();
    if (m_variation.GetSafeHwnd() != nullptr) m_variation.DestroyWindow();
}

void MacroPageControls::AppendLine(const std::wstring& text) { m_eventList.AddString(text); }
int MacroPageControls::LineCount() { return m_eventList.GetCount(); }
void MacroPageControls::Clear() {
    // From the last line to the first, so that no deletion shifts a line still to be deleted:
    // three lines go as 2, 1, 0. A count of zero or an error value skips the loop.
    for (int n = m_eventList.GetCount(); n > 0; --n) m_eventList.DeleteString(n - 1);
}
void MacroPageControls::SelectLine(int line) { m_eventList.SetCurSel(line); }
void MacroPageControls::SetRepeatCountText(const std::wstring& text) { m_repeatCount.SetWindowText(text); }
void MacroPageControls::EnableRepeatCount(bool enabled) { ::EnableWindow(m_repeatCount, enabled ? TRUE : FALSE); }
std::optional<std::wstring> MacroPageControls::VariationText() { return TextOf(m_variation); }
void MacroPageControls::SetVariationText(const std::wstring& text) {
    if (m_variation.GetSafeHwnd() != nullptr) m_variation.SetWindowText(text);
}
std::optional<std::wstring> MacroPageControls::FixedDelayText() { return TextOf(m_fixedDelay); }
void MacroPageControls::SetFixedDelayText(const std::wstring& text) {
    if (m_fixedDelay.GetSafeHwnd() != nullptr) m_fixedDelay.SetWindowText(text);
}

int MacroPageControls::MacroLineCount() { return m_macroList.GetCount(); }
void MacroPageControls::AppendMacroLine(const std::wstring& text) { m_macroList.AddString(text); }
void MacroPageControls::DeleteMacroLine(int line) { m_macroList.DeleteString(line); }
std::wstring MacroPageControls::MacroLineText(int line) { return m_macroList.GetText(line); }
int MacroPageControls::SelectedMacroLine() {
    const int line = m_macroList.GetCurSel();
    // Callers see -1 for no selection and need not know the list box's own constant.
    return line == LB_ERR ? -1 : line;
}
void MacroPageControls::SelectMacroLine(int line) { m_macroList.SetCurSel(line); }
void MacroPageControls::FocusMacroList() { ::SetFocus(m_macroList); }
std::wstring MacroPageControls::NameText() { return m_name.GetWindowText(); }
void MacroPageControls::SetNameText(const std::wstring& text) { m_name.SetWindowText(text); }
std::wstring MacroPageControls::RepeatCountText() { return m_repeatCount.GetWindowText(); }

}  // namespace kdx::win
