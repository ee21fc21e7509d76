// The function menus and the warning under Wine: the dialogs come from their
// templates, take their sizes and places from the skin images, and end with
// the right codes.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/program.h"
#include "render_fixtures.h"
#include "ui/win32/function_menu_dlg.h"
#include "ui/skin/skin_scale.h"
#include "ui/win32/image_decode.h"
#include "ui/win32/warning_dlg.h"

#include <oleacc.h>

namespace kdx::win {
namespace {

using test::Rgb;

constexpr int MENU_W = 150, ROW_H = 26;
constexpr int SUB_W = 160;
constexpr int WARN_W = 100, WARN_H = 60;
// The warning mask's light top-right corner is a hole.
bool WarningHole(int x, int y) { return x >= 90 && y < 10; }

class FunctionMenuWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring dir = m_folder.Path();
        const Rgb dark{10, 10, 10};
        ASSERT_TRUE(test::WriteSolid(dir + L"\\menu_mask.jpg", MENU_W, 10 * ROW_H + 1, dark));
        for (const wchar_t* name : {L"menu_normal.jpg", L"menu_over.jpg", L"menu_down.jpg"})
            ASSERT_TRUE(test::WriteSolid(dir + L"\\" + name, MENU_W, 10 * ROW_H + 1, dark));
        ASSERT_TRUE(test::WriteSolid(dir + L"\\advanced menu_mask.jpg", SUB_W, 12 * ROW_H + 1, dark));
        for (const wchar_t* name : {L"advanced menu_normal.jpg", L"advanced menu_over.jpg", L"advanced menu_down.jpg"})
            ASSERT_TRUE(test::WriteSolid(dir + L"\\" + name, SUB_W, 12 * ROW_H + 1, dark));
        ASSERT_TRUE(test::WriteBmp(dir + L"\\warning_mask.bmp", WARN_W, WARN_H, [](int x, int y) {
            return WarningHole(x, y) ? Rgb{200, 200, 200} : Rgb{0, 0, 0};
        }));
        ASSERT_TRUE(test::WriteSolid(dir + L"\\warning_normal.jpg", WARN_W, WARN_H, dark));
        ASSERT_TRUE(test::WriteSolid(dir + L"\\warning_over.jpg", WARN_W, WARN_H, Rgb{0, 0, 200}));

        m_program = std::make_unique<Program>();
        Program& p = *m_program;
        p.paths.skinsDir = dir;
        for (int slot = 17; slot <= 24; ++slot) p.skin.mainButtons[slot] = {20 + 10 * slot, 40, 100, 20, L""};
        p.skin.warningButtons[0] = {10, 30, 30, 20, L"OK"};
        p.skin.warningButtons[1] = {50, 30, 40, 20, L"Cancel"};
        p.skin.warningButtons[2] = {0, 10, 80, 15, L"Sure?"};
        for (int i = 0; i < FUNCTION_LABEL_COUNT; ++i) p.skin.functionNames[i] = L"F" + std::to_wstring(i);
        const int32_t keys[BUTTON_COUNT] = {1, 2, 3, 5, 4, 6, 13, 11};
        for (int i = 0; i < BUTTON_COUNT; ++i) p.config.settings.keyFunction[i] = keys[i];

        // Stands for the main window: a plain popup that owns the menus.
        static const ATOM ownerClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ::DefWindowProcW;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"KdxMenuTestOwner";
            return ::RegisterClassW(&wc);
        }();
        ASSERT_NE(ownerClass, 0);
        m_main = ::CreateWindowExW(0, L"KdxMenuTestOwner", L"main", WS_POPUP | WS_VISIBLE, 100, 50, 600, 400, nullptr,
                                   nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_main, nullptr);
    }
    void TearDown() override {
        if (m_program) DestroyFunctionMenu(*m_program);
        if (m_main != nullptr) ::DestroyWindow(m_main);
    }

    static RECT WindowRect(HWND hwnd) {
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        return r;
    }
    static RECT RegionBox(HWND hwnd) {
        RECT box{};
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        if (::GetWindowRgn(hwnd, region) == ERROR) box = {-1, -1, -1, -1};
        else ::GetRgnBox(region, &box);
        ::DeleteObject(region);
        return box;
    }
    static void Move(HWND hwnd, int x, int y) { ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    static void Click(HWND hwnd, int x, int y) {
        Move(hwnd, x, y);
        ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Hovers a group row of the first level and lets it paint: the second level opens.
    HWND OpenGroup(HWND first, int row) {
        Move(first, 5, ROW_H * (row - 1) + 3);
        ::UpdateWindow(first);
        return SubMenuWindow();
    }

    GdiplusSession m_gdiplus;
    test::TempFolder m_folder;
    std::unique_ptr<Program> m_program;
    HWND m_main = nullptr;
};

TEST_F(FunctionMenuWinTest, TheMenusNeverTakeTheActivationFromTheMainWindow) {
    Program& p = *m_program;
    ::SetForegroundWindow(m_main);
    ASSERT_EQ(::GetActiveWindow(), m_main);
    OpenFunctionMenu(p, m_main, 22);
    HWND first = FunctionMenuWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(::IsWindowVisible(first));
    EXPECT_EQ(::GetActiveWindow(), m_main) << "opening the first level";
    HWND sub = OpenGroup(first, GROUP_SHORTCUT);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(::IsWindowVisible(sub));
    EXPECT_EQ(::GetActiveWindow(), m_main) << "opening the second level";
    // A click on either level leaves the activation where it is.
    for (HWND menu : {first, sub}) {
        EXPECT_EQ(::SendMessageW(menu, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(m_main), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
                  MA_NOACTIVATE);
        EXPECT_TRUE(::GetWindowLongW(menu, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    }
}

TEST_F(FunctionMenuWinTest, SecondLevelChoiceWritesTheCodeAndClosesBothLevels) {
    Program& p = *m_program;
    OpenFunctionMenu(p, m_main, 22);  // button 6; button 1 holds code 1, so no warning
    HWND first = FunctionMenuWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(p.menu.functionMenuOpen.load(), 1);
    wchar_t title[32] = {};
    ::GetWindowTextW(first, title, 32);
    EXPECT_STREQ(title, L"MainMenuDlg");
    const RECT r = WindowRect(first);
    // Under the slot's bottom-left corner; 300 x 300, shaped to the rows.
    EXPECT_EQ(r.left, 100 + 20 + 220);
    EXPECT_EQ(r.top, 50 + 40 + 20);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 300);
    const RECT shape = RegionBox(first);
    EXPECT_EQ(shape.right, MENU_W);
    EXPECT_EQ(shape.bottom, 10 * ROW_H + 1);

    HWND sub = OpenGroup(first, GROUP_SHORTCUT);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(p.menu.subMenuOpen, 1);
    const RECT s = WindowRect(sub);
    EXPECT_EQ(s.left, r.left + MENU_W);
    EXPECT_EQ(s.top, r.top);
    EXPECT_EQ(s.right - s.left, 300);
    EXPECT_EQ(s.bottom - s.top, 400);
    EXPECT_EQ(RegionBox(sub).bottom, 10 * ROW_H + 1);

    Click(sub, 5, ROW_H * 7 + 3);  // row 8: code 38
    EXPECT_EQ(p.config.settings.keyFunction[5], 38);
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_FALSE(::IsWindow(sub));
    EXPECT_EQ(FunctionMenuWindow(), nullptr);
    EXPECT_EQ(p.menu.closeMenuRequest.load(), 0);
    EXPECT_EQ(p.menu.functionMenuOpen.load(), 0);
}

TEST_F(FunctionMenuWinTest, FirstLevelReleasesAndRebuiltSecondLevels) {
    Program& p = *m_program;
    OpenFunctionMenu(p, m_main, 19);
    HWND first = FunctionMenuWindow();
    ASSERT_NE(first, nullptr);

    // Moving between groups replaces the second level; a direct row closes it.
    HWND mouse = OpenGroup(first, GROUP_MOUSE);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(WindowRect(mouse).top, WindowRect(first).top - ROW_H);
    HWND media = OpenGroup(first, GROUP_MEDIA);
    ASSERT_NE(media, nullptr);
    EXPECT_FALSE(::IsWindow(mouse));
    EXPECT_EQ(WindowRect(media).top, WindowRect(first).top + 2 * ROW_H);
    EXPECT_EQ(RegionBox(media).bottom, 6 * ROW_H + 1);
    Move(first, 5, 3);
    ::UpdateWindow(first);
    EXPECT_FALSE(::IsWindow(media));
    EXPECT_EQ(p.menu.subMenuOpen, 0);

    // A release on a group row or on the line under the rows chooses nothing.
    Click(first, 5, ROW_H * 8 + 3);
    Click(first, 5, 10 * ROW_H);
    EXPECT_TRUE(::IsWindow(first));
    EXPECT_EQ(p.config.settings.keyFunction[2], 3);

    Click(first, 5, ROW_H * 4 + 3);  // row 5
    EXPECT_EQ(p.config.settings.keyFunction[2], 5);
    EXPECT_FALSE(::IsWindow(first));
}

TEST_F(FunctionMenuWinTest, MacroGroupFollowsTheMacroCount) {
    Program& p = *m_program;
    p.macros.macroCount = 3;
    OpenFunctionMenu(p, m_main, 18);
    HWND first = FunctionMenuWindow();
    ASSERT_NE(first, nullptr);
    HWND sub = OpenGroup(first, GROUP_MACRO);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(WindowRect(sub).top, WindowRect(first).top + 6 * ROW_H);
    EXPECT_EQ(RegionBox(sub).bottom, 3 * ROW_H + 1);
    Click(sub, 5, ROW_H * 2 + 3);
    EXPECT_EQ(p.config.settings.keyFunction[1], 43);

    // No macros: an empty second level in which nothing can be chosen.
    p.macros.macroCount = 0;
    OpenFunctionMenu(p, m_main, 18);
    first = FunctionMenuWindow();
    ASSERT_NE(first, nullptr);
    sub = OpenGroup(first, GROUP_MACRO);
    ASSERT_NE(sub, nullptr);
    const RECT empty = RegionBox(sub);
    EXPECT_EQ(empty.bottom - empty.top, 0);
    Click(sub, 5, 3);
    EXPECT_EQ(p.config.settings.keyFunction[1], 43);
    EXPECT_TRUE(::IsWindow(first));
}

// What the menus tell screen readers, as a hook in this process hears it:
// in context, so that the events of a window destroyed right after them are
// heard too (Wine drops those on their way to a hook out of context).
struct HeardEvent {
    DWORD event;
    HWND hwnd;
    LONG child;
};
std::vector<HeardEvent> g_heard;

void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (object == OBJID_CLIENT) g_heard.push_back({event, hwnd, child});
}

// Lets the menus' posted work run.
void Pump() {
    MSG msg;
    for (int round = 0; round < 5; ++round) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::Sleep(5);
    }
}

std::vector<HeardEvent> Heard(DWORD event) {
    Pump();
    std::vector<HeardEvent> out;
    for (const HeardEvent& e : g_heard)
        if (e.event == event) out.push_back(e);
    return out;
}

KeyInput Press(Key key) {
    KeyInput k;
    k.key = key;
    return k;
}

// The row a level's object names as its focus, 0 for none.
LONG FocusedRow(IDispatch* level) {
    if (level == nullptr) return -1;
    IAccessible* acc = nullptr;
    LONG row = 0;
    if (SUCCEEDED(level->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&acc)))) {
        VARIANT focus;
        if (acc->get_accFocus(&focus) == S_OK && focus.vt == VT_I4) row = focus.lVal;
        acc->Release();
    }
    level->Release();
    return row;
}

TEST_F(FunctionMenuWinTest, MenusAnnounceThemselvesAndTheirRowsOnlyWhileTheyHaveTheKeyboard) {
    Program& p = *m_program;
    g_heard.clear();
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, ::GetModuleHandleW(nullptr), &Hear,
                                           ::GetCurrentProcessId(), 0, WINEVENT_INCONTEXT);
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(FunctionMenuFocus(p), nullptr);
    OpenFunctionMenu(p, m_main, 22);
    HWND first = FunctionMenuWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(Heard(EVENT_SYSTEM_MENUPOPUPSTART).size(), 1u);
    EXPECT_EQ(Heard(EVENT_SYSTEM_MENUPOPUPSTART)[0].hwnd, first);

    // The pointer resting on a row is no focus change.
    Move(first, 5, ROW_H * 2 + 3);
    ::UpdateWindow(first);
    EXPECT_TRUE(Heard(EVENT_OBJECT_FOCUS).empty());

    // Down to the shortcut group (row 10): its second level opens, announced.
    for (int i = 0; i < 7; ++i) FunctionMenuKey(p, Press(Key::Down));
    HWND sub = SubMenuWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(p.menu.menuHover, GROUP_SHORTCUT);
    ASSERT_FALSE(Heard(EVENT_OBJECT_FOCUS).empty());
    EXPECT_EQ(Heard(EVENT_OBJECT_FOCUS).back().hwnd, first);
    EXPECT_EQ(Heard(EVENT_OBJECT_FOCUS).back().child, GROUP_SHORTCUT);
    EXPECT_EQ(Heard(EVENT_SYSTEM_MENUPOPUPSTART).back().hwnd, sub);
    EXPECT_EQ(FocusedRow(FunctionMenuFocus(p)), GROUP_SHORTCUT);

    // Right: the second level has the keyboard, and the focus with it.
    g_heard.clear();
    FunctionMenuKey(p, Press(Key::Right));
    ASSERT_EQ(Heard(EVENT_OBJECT_FOCUS).size(), 1u);
    EXPECT_EQ(Heard(EVENT_OBJECT_FOCUS)[0].hwnd, sub);
    EXPECT_EQ(Heard(EVENT_OBJECT_FOCUS)[0].child, 1);
    EXPECT_EQ(FocusedRow(FunctionMenuFocus(p)), 1);
    // The first level no longer names its group row as the focus.
    IAccessible* firstAcc = nullptr;
    ASSERT_EQ(::AccessibleObjectFromWindow(first, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&firstAcc)),
              S_OK);
    firstAcc->AddRef();
    EXPECT_EQ(FocusedRow(firstAcc), 0);

    // Left gives it back; Escape closes the menu, both levels announced gone.
    g_heard.clear();
    FunctionMenuKey(p, Press(Key::Left));
    ASSERT_FALSE(Heard(EVENT_OBJECT_FOCUS).empty());
    EXPECT_EQ(Heard(EVENT_OBJECT_FOCUS).back().hwnd, first);
    g_heard.clear();
    FunctionMenuKey(p, Press(Key::Escape));
    EXPECT_EQ(FunctionMenuWindow(), nullptr);
    EXPECT_EQ(Heard(EVENT_SYSTEM_MENUPOPUPEND).size(), 2u);
    EXPECT_EQ(FunctionMenuFocus(p), nullptr);
    // A client still holding the first level's object learns it has gone.
    LONG count = 0;
    EXPECT_EQ(firstAcc->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    firstAcc->Release();
    ::UnhookWinEvent(hook);
}

// Runs `script` once the modal loop of the dialog owned by `owner` is up,
// with that dialog's window. (Named callbacks: i686 needs their calling
// convention.)
HWND g_scriptOwner;
std::function<void(HWND)> g_script;

BOOL CALLBACK FindOwnedDialog(HWND hwnd, LPARAM found) {
    if (::GetWindow(hwnd, GW_OWNER) != g_scriptOwner || !::IsWindowVisible(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

void CALLBACK RunScriptWhenUp(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindOwnedDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;
    ::KillTimer(nullptr, id);
    g_script(dialog);
}

void ScriptModal(HWND owner, std::function<void(HWND)> script) {
    g_scriptOwner = owner;
    g_script = std::move(script);
    ::SetTimer(nullptr, 0, 20, &RunScriptWhenUp);
}

TEST_F(FunctionMenuWinTest, WarningTakesTheMaskAndEndsOnlyOnAReleaseOverAButton) {
    Program& p = *m_program;
    p.menu.menuX = 200;
    p.menu.menuY = 150;
    struct Case {
        const char* name;
        std::vector<std::pair<UINT, WPARAM>> keys;  // before the pointer script
        std::vector<POINT> releases;                 // each a move then a release
        INT_PTR result;
    } cases[] = {
        {"release on OK", {}, {{15, 35}}, WARNING_OK},
        {"press on OK, release on Cancel", {}, {{60, 35}}, WARNING_CANCEL},
        // Enter does nothing and a release on the message keeps it open;
        // Escape then cancels.
        {"Enter, message, Escape", {{WM_KEYDOWN, VK_RETURN}}, {{20, 15}}, WARNING_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarningDlg dlg(p);
        RECT placed{};
        bool regionHasHole = false;
        int32_t hoverAtOpen = 0;
        ScriptModal(m_main, [&](HWND hwnd) {
            placed = WindowRect(hwnd);
            HRGN region = ::CreateRectRgn(0, 0, 0, 0);
            ::GetWindowRgn(hwnd, region);
            regionHasHole = !::PtInRegion(region, 95, 5) && ::PtInRegion(region, 5, 55);
            ::DeleteObject(region);
            hoverAtOpen = dlg.State().warningHover;
            ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(15, 35));
            ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 35));
            for (const auto& k : c.keys) ::PostMessageW(hwnd, k.first, k.second, 0);
            for (const POINT& at : c.releases) {
                ::PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
            }
            ::PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        EXPECT_EQ(dlg.DoModal(m_main), c.result);
        EXPECT_EQ(placed.left, 200);
        EXPECT_EQ(placed.top, 150);
        EXPECT_EQ(placed.right - placed.left, WARN_W);
        EXPECT_EQ(placed.bottom - placed.top, WARN_H);
        EXPECT_TRUE(regionHasHole);
        EXPECT_EQ(hoverAtOpen, HOVER_NONE);
        EXPECT_TRUE(::IsWindowEnabled(m_main));
    }
}

TEST_F(FunctionMenuWinTest, CancelledWarningOpensNoMenuAndConfirmedOneDoes) {
    Program& p = *m_program;  // button 1 is the only one on code 1
    ScriptModal(m_main, [](HWND hwnd) {
        ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(60, 35));
        ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(60, 35));
    });
    OpenFunctionMenu(p, m_main, 17);
    EXPECT_EQ(FunctionMenuWindow(), nullptr);
    EXPECT_EQ(p.menu.functionMenuOpen.load(), 0);

    ScriptModal(m_main, [](HWND hwnd) {
        ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(15, 35));
        ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(15, 35));
    });
    OpenFunctionMenu(p, m_main, 17);
    HWND first = FunctionMenuWindow();
    ASSERT_NE(first, nullptr);
    Click(first, 5, ROW_H + 3);  // row 2: button 1 gives up code 1, button 2 takes it
    EXPECT_EQ(p.config.settings.keyFunction[0], 2);
    EXPECT_EQ(p.config.settings.keyFunction[1], 1);
}

TEST_F(FunctionMenuWinTest, AnOpenWarningFollowsTheSkinToAnotherScale) {
    Program& p = *m_program;  // button 1 is the only one on code 1: slot 17 asks first
    RECT followed{};
    bool holeFollowed = false;
    ScriptModal(m_main, [&](HWND hwnd) {
        // The main window moved to a monitor at 200 %: its tables were read
        // for that scale (here: the same set, scaled by the program).
        ScaleSkinTables(p.skin, 2, 1);
        p.skin.scaleNum = 2;
        ::SetWindowPos(m_main, nullptr, 300, 100, 1200, 800, SWP_NOZORDER | SWP_NOACTIVATE);
        FunctionMenusFollowSkin(p, m_main);
        followed = WindowRect(hwnd);
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        ::GetWindowRgn(hwnd, region);
        holeFollowed = !::PtInRegion(region, 190, 5) && ::PtInRegion(region, 170, 30) && ::PtInRegion(region, 5, 115);
        ::DeleteObject(region);
        // OK at its new place confirms.
        ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 70));
        ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(30, 70));
    });
    OpenFunctionMenu(p, m_main, 17);
    const Point under = FirstLevelOrigin(p.skin.mainButtons[17], {300, 100});
    EXPECT_EQ(followed.left, under.x);
    EXPECT_EQ(followed.top, under.y);
    EXPECT_EQ(followed.right - followed.left, 2 * WARN_W);
    EXPECT_EQ(followed.bottom - followed.top, 2 * WARN_H);
    EXPECT_TRUE(holeFollowed);
    EXPECT_NE(FunctionMenuWindow(), nullptr);
    EXPECT_EQ(WarningDlg::Open(), nullptr);
}

}  // namespace
}  // namespace kdx::win
