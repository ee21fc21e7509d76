// Owner-drawn menus built from the program's own menu resources.
#include <gtest/gtest.h>

#include <windows.h>

#include "ui/controls/win32/kdx_menu.h"

namespace kdx::win {
namespace {

TEST(KdxMenuTest, RecordsFollowTheReadingOrderOfTheContextMenu) {
    CKdxMenu menu;
    ASSERT_TRUE(menu.LoadMenu(154));
    menu.MakeOwnerDrawn(menu.GetSafeHmenu());
    ASSERT_EQ(menu.ItemCount(), 23);
    EXPECT_EQ(menu.Record(0).id, -1);
    EXPECT_EQ(menu.Record(1).text, L"Add Forward");
    EXPECT_EQ(menu.Record(2).text, L"Left Button");
    EXPECT_EQ(menu.Record(3).text, L"Down ");
    EXPECT_EQ(menu.Record(3).id, 32802);
    EXPECT_EQ(menu.Record(4).text, L"Up");
    EXPECT_EQ(menu.Record(22).text, L"Delete");
    EXPECT_EQ(menu.Record(22).id, 32781);

    // Every item now carries its record and asks to be drawn by the owner.
    HMENU popup = menu.GetSubMenu(0);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    ASSERT_TRUE(::GetMenuItemInfoW(popup, 3, TRUE, &info));
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
    EXPECT_EQ(reinterpret_cast<const MenuItemRecord*>(info.dwItemData), &menu.Record(22));

    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    measure.itemData = info.dwItemData;
    menu.MeasureItem(&measure);
    EXPECT_EQ(measure.itemHeight, 20u);
    EXPECT_EQ(measure.itemWidth, 48u);
}

TEST(KdxMenuTest, TrayMenuHasItsCommands) {
    CKdxMenu tray;
    ASSERT_TRUE(tray.LoadMenu(157));
    tray.MakeOwnerDrawn(tray.GetSafeHmenu());
    ASSERT_EQ(tray.ItemCount(), 6);
    EXPECT_EQ(tray.Record(1).text, L"Show Window");
    EXPECT_EQ(tray.Record(1).id, 32801);
    // The rules dialog and the two switches of automatic profiles and the
    // on-screen display, owner-drawn like the rest.
    EXPECT_EQ(tray.Record(2).text, L"Application Profiles...");
    EXPECT_EQ(tray.Record(3).text, L"Automatic Profiles");
    EXPECT_EQ(tray.Record(4).text, L"On-Screen Display");
    EXPECT_EQ(tray.Record(5).text, L"Exit Driver");
    EXPECT_EQ(tray.Record(5).id, 32800);
}

}  // namespace
}  // namespace kdx::win
