// A menu whose items the program draws itself in its own colours.
#pragma once

#include <windows.h>

#include "framework/win32/controls.h"
#include "ui/controls/menu_look.h"

namespace kdx::win {

class CKdxMenu : public fw::CMenu {
public:
    ~CKdxMenu() override = default;

    // Turns every item of the menu, depth first, into an owner-drawn item
    // carrying a record of its text and identifier. Run once per menu.
    void MakeOwnerDrawn(HMENU menu);
    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;

    int ItemCount() const { return m_itemCount; }
    const MenuItemRecord& Record(int i) const { return m_items[i]; }

private:
    MenuItemRecord m_items[MENU_RECORD_CAPACITY];
    int m_itemCount = 0;
};

}  // namespace kdx::win
