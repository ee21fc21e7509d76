// A menu whose items the program draws itself in its own colours.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/win32/controls.h"
#include "ui/controls/menu_look.h"

namespace kdx::win {

class CKdxMenu : public fw::CMenu {
public:
    ~CKdxMenu() override;

    // Turns every item of the menu, depth first, into an owner-drawn item
    // carrying a record of its text and identifier. Run once per menu.
    void MakeOwnerDrawn(HMENU menu);
    // A popup menu of plain items (identifier, text), made owner-drawn; this
    // object holds it. False when it cannot be made or one was made before.
    bool BuildPopup(const std::vector<std::pair<UINT, std::wstring>>& items);
    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;

    // The language's look: the face items are drawn in (empty: the system's
    // menu font, which the menu's device context holds) and the width of
    // one character at 100 %.
    void SetLook(const std::wstring& face, int charWidth);
    // Each item's text anew: textFor(the text the item was made with, its
    // identifier) gives the new one, or nothing to keep it. The system
    // measures the items again before it next shows them.
    void Retext(const std::function<std::optional<std::wstring>(const std::wstring&, int32_t)>& textFor);

    int ItemCount() const { return m_itemCount; }
    const MenuItemRecord& Record(int i) const { return m_items[i].record; }
    // What item i carries as its data (the draw and measure requests bring it back).
    ULONG_PTR ItemData(int i) const { return reinterpret_cast<ULONG_PTR>(&m_items[i]); }

private:
    // An owner-drawn item has no text of its own for screen readers: its data
    // starts with the MSAA menu record naming it.
    struct OwnerDrawnItem {
        MSAAMENUINFO access{};
        MenuItemRecord record;
        std::wstring source;  // the text the item was made with
        HMENU menu = nullptr;
        UINT position = 0;
    };
    static const MenuItemRecord* RecordOf(ULONG_PTR data);

    OwnerDrawnItem m_items[MENU_RECORD_CAPACITY];
    int m_itemCount = 0;
    // The scale the items were measured for: that of the monitor the menu
    // opens on (under the pointer).
    UINT m_dpi = 96;
    std::wstring m_face;
    int m_charWidth = MENU_CHAR_WIDTH;
    HFONT m_font = nullptr;  // m_face at m_fontDpi
    UINT m_fontDpi = 0;
};

// The items' font of a language that names its face: the size of the
// system's menu font (9 points) at `dpi`.
constexpr int MENU_FONT_TENTHS = 90;
HFONT CreateMenuFont(const std::wstring& face, UINT dpi);

// Shows a popup menu for the notification area at `at`, owned by `owner`.
// The owner is made foreground first and gets a WM_NULL after: otherwise
// the menu may stay open when the user clicks elsewhere, or close at once
// the next time.
void TrackNotificationMenu(HWND owner, HMENU popup, POINT at);

}  // namespace kdx::win
