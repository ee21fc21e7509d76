// Owner-drawn menus built from the program's own menu resources.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "framework/win32/wnd.h"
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

    // Every item now carries its record and asks to be drawn by the owner;
    // screen readers find its text in the MSAA record the data starts with.
    HMENU popup = menu.GetSubMenu(0);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    ASSERT_TRUE(::GetMenuItemInfoW(popup, 3, TRUE, &info));
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
    EXPECT_EQ(info.dwItemData, menu.ItemData(22));
    const auto* access = reinterpret_cast<const MSAAMENUINFO*>(info.dwItemData);
    EXPECT_EQ(access->dwMSAASignature, static_cast<DWORD>(MSAA_MENU_SIG));
    EXPECT_EQ(std::wstring(access->pszWText, access->cchWText), L"Delete");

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

// Draws the item of `itemData` 300 x 20 on a white bitmap as the menu asks
// with `action` and `state`; returns the colour in the item's middle.
COLORREF DrawnMiddle(CKdxMenu& menu, ULONG_PTR itemData, UINT action, UINT state) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 300, 20);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::PatBlt(dc, 0, 0, 300, 20, WHITENESS);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_MENU;
    item.itemAction = action;
    item.itemState = state;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 300, 20};
    item.itemData = itemData;
    menu.DrawItem(&item);
    // Right of any text, in the middle row.
    const COLORREF middle = ::GetPixel(dc, 290, 10);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return middle;
}

TEST(KdxMenuTest, SelectionChangesAreDrawnNotOnlyWholeItems) {
    CKdxMenu tray;
    ASSERT_TRUE(tray.LoadMenu(157));
    tray.MakeOwnerDrawn(tray.GetSafeHmenu());
    const ULONG_PTR show = tray.ItemData(1);
    const Rgb middleRow = MenuGradientRow(10, 1, 18);
    const COLORREF selected = RGB(middleRow.r, middleRow.g, middleRow.b);
    const COLORREF normal = RGB(MENU_BACKGROUND.r, MENU_BACKGROUND.g, MENU_BACKGROUND.b);
    EXPECT_EQ(DrawnMiddle(tray, show, ODA_DRAWENTIRE, 0), normal);
    // The pointer or an arrow key moves onto the item, then off it.
    EXPECT_EQ(DrawnMiddle(tray, show, ODA_SELECT, ODS_SELECTED), selected);
    EXPECT_EQ(DrawnMiddle(tray, show, ODA_SELECT, 0), normal);
    // A focus change alone draws nothing.
    EXPECT_EQ(DrawnMiddle(tray, show, ODA_FOCUS, ODS_SELECTED), RGB(255, 255, 255));
}

// The tray menu's owner: notes which window was foreground when the menu
// opened, and ends the menu as a click elsewhere would.
class TrayOwner : public fw::CWnd {
public:
    HWND foregroundAtOpen = nullptr;
    LRESULT OnInitMenuPopup(WPARAM, LPARAM) {
        foregroundAtOpen = ::GetForegroundWindow();
        ::PostMessageW(m_hWnd, WM_CANCELMODE, 0, 0);
        return Default();
    }
    KDX_DECLARE_MESSAGE_MAP()
};

KDX_BEGIN_MESSAGE_MAP(TrayOwner, fw::CWnd)
    KDX_ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
KDX_END_MESSAGE_MAP()

TEST(KdxMenuTest, NotificationMenuMakesItsOwnerForegroundAndWakesItAfter) {
    fw::CWnd other;
    TrayOwner owner;
    ASSERT_TRUE(other.CreateEx(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr, 0));
    ASSERT_TRUE(owner.CreateEx(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, RECT{60, 0, 110, 50}, nullptr, 0));
    ::SetForegroundWindow(other);
    CKdxMenu tray;
    ASSERT_TRUE(tray.LoadMenu(157));
    MSG drained;
    while (::PeekMessageW(&drained, owner, 0, 0, PM_REMOVE)) ::DispatchMessageW(&drained);

    TrackNotificationMenu(owner, tray.GetSubMenu(0), POINT{200, 200});
    EXPECT_EQ(owner.foregroundAtOpen, owner.GetSafeHwnd());
    MSG wake;
    EXPECT_TRUE(::PeekMessageW(&wake, owner, WM_NULL, WM_NULL, PM_REMOVE)) << "a WM_NULL waits for the owner";
}

}  // namespace
}  // namespace kdx::win
