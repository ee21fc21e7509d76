// The window framework under Wine: handler tables, default processing,
// dialogs and their modal loop, and the list box wrapper.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "framework/win32/controls.h"
#include "framework/win32/dialog.h"

namespace kdx::fw {
namespace {

constexpr UINT WM_PROBE = WM_APP + 7;
// The program's own main-window template: a popup without controls.
constexpr UINT TEMPLATE_MAIN = 102;

class ProbeDialog : public CDialog {
public:
    ProbeDialog() : CDialog(TEMPLATE_MAIN) {}
    std::vector<UINT> seen;
    std::vector<UINT> preTranslated;
    bool initialised = false;
    LRESULT defaultResultOfSetText = 0;

    BOOL OnInitDialog() override {
        initialised = true;
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        preTranslated.push_back(msg->message);
        // Swallow the key press of Escape, as the main window does.
        return msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE;
    }
    LRESULT OnProbe(WPARAM wp, LPARAM) {
        seen.push_back(static_cast<UINT>(wp));
        if (wp == 2) EndDialog(42);
        return 7;
    }
    LRESULT OnSetText(WPARAM, LPARAM) {
        defaultResultOfSetText = Default();
        return defaultResultOfSetText;
    }
    void OnCommandFive() { seen.push_back(5000); }

    KDX_DECLARE_MESSAGE_MAP()
};

KDX_BEGIN_MESSAGE_MAP(ProbeDialog, CDialog)
    KDX_ON_MESSAGE(WM_PROBE, OnProbe)
    KDX_ON_MESSAGE(WM_SETTEXT, OnSetText)
    KDX_ON_COMMAND(5, OnCommandFive)
KDX_END_MESSAGE_MAP()

TEST(FrameworkDialogTest, ModelessDialogRoutesMessagesThroughItsTable) {
    ProbeDialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_TRUE(dlg.initialised);
    EXPECT_EQ(dlg.SendMessage(WM_PROBE, 1), 7);
    EXPECT_EQ(dlg.seen, std::vector<UINT>{1});
    // Default processing still runs where a handler asks for it.
    dlg.SetWindowText(L"KORVIX3");
    EXPECT_EQ(dlg.GetWindowText(), L"KORVIX3");
    EXPECT_NE(dlg.defaultResultOfSetText, 0);
    // Commands are matched by identifier.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(5, 0), 0);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(6, 0), 0);
    EXPECT_EQ(dlg.seen.back(), 5000u);
    EXPECT_EQ(CWnd::FromHandle(dlg.GetSafeHwnd()), &dlg);
    HWND hwnd = dlg.GetSafeHwnd();
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr);
}

// Once the modal loop runs: Escape (to be swallowed), then a message that
// ends the dialog.
void CALLBACK PostScript(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND active = ::FindWindowW(nullptr, L"probe");
    ::PostMessageW(active, WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageW(active, WM_PROBE, 2, 0);
}

TEST(FrameworkDialogTest, ModalLoopPreTranslatesAndReturnsTheEndCode) {
    HWND owner = nullptr;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &PostScript);
    ASSERT_NE(timer, 0u);
    class Titled : public ProbeDialog {
    public:
        BOOL OnInitDialog() override {
            SetWindowText(L"probe");
            return ProbeDialog::OnInitDialog();
        }
    } titled;
    const INT_PTR result = titled.DoModal(owner);
    EXPECT_EQ(result, 42);
    bool sawEscape = false;
    for (UINT m : titled.preTranslated) sawEscape |= m == WM_KEYDOWN;
    EXPECT_TRUE(sawEscape);
    // The swallowed Escape never reached the dialog manager, which would have
    // ended the dialog with IDCANCEL (2) instead of 42.
    EXPECT_EQ(titled.GetSafeHwnd(), nullptr);
}

// The modal loop of a dialog started hidden: whether it was ever visible,
// looked at from inside the loop, then the end.
bool g_hiddenSeenVisible = true;

void CALLBACK LookAtHidden(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND dialog = ::FindWindowW(nullptr, L"probe-hidden");
    g_hiddenSeenVisible = dialog == nullptr || ::IsWindowVisible(dialog);
    ::PostMessageW(dialog, WM_PROBE, 2, 0);
}

class HiddenProbe : public ProbeDialog {
public:
    BOOL OnInitDialog() override {
        SetWindowText(L"probe-hidden");
        visibleAtInit = ::IsWindowVisible(m_hWnd) != FALSE;
        return ProbeDialog::OnInitDialog();
    }
    LRESULT OnWindowPos(WPARAM, LPARAM position) {
        shownOnce |= (reinterpret_cast<WINDOWPOS*>(position)->flags & SWP_SHOWWINDOW) != 0;
        return Default();
    }
    bool visibleAtInit = true;
    bool shownOnce = false;
    KDX_DECLARE_MESSAGE_MAP()
};

KDX_BEGIN_MESSAGE_MAP(HiddenProbe, ProbeDialog)
    KDX_ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPos)
KDX_END_MESSAGE_MAP()

TEST(FrameworkDialogTest, AModalDialogStartedHiddenStaysHiddenThoughItsTemplateIsVisible) {
    HiddenProbe hidden;
    hidden.StartHidden(true);
    ASSERT_NE(::SetTimer(nullptr, 0, 50, &LookAtHidden), 0u);
    EXPECT_EQ(hidden.DoModal(nullptr), 42);
    EXPECT_FALSE(hidden.visibleAtInit);
    EXPECT_FALSE(g_hiddenSeenVisible);
    EXPECT_FALSE(hidden.shownOnce) << "not even for a moment";
}

// The about box run from inside the main window's loop, as the system menu
// does: the recorder's hook posts a key to the main window meanwhile, and
// Escape reaches the about box.
class NestedAbout : public CDialog {
public:
    explicit NestedAbout(HWND main) : CDialog(100), m_main(main) {}
    BOOL OnInitDialog() override {
        ::PostMessageW(m_main, WM_KEYDOWN, 'A', 0);
        ::PostMessageW(m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        return TRUE;
    }

private:
    HWND m_main;
};

INT_PTR g_nestedResult = 0;

void CALLBACK RunNestedAbout(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND main = ::FindWindowW(nullptr, L"probe-main");
    NestedAbout about(main);
    g_nestedResult = about.DoModal(main);
    ::PostMessageW(main, WM_PROBE, 2, 0);
}

TEST(FrameworkDialogTest, NestedModalLoopGivesTheMainWindowsPreFilterItsTurn) {
    class Main : public ProbeDialog {
    public:
        BOOL OnInitDialog() override {
            SetWindowText(L"probe-main");
            return ProbeDialog::OnInitDialog();
        }
        BOOL PreTranslateMessage(MSG* msg) override {
            if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd) keysForMe.push_back(static_cast<UINT>(msg->wParam));
            return ProbeDialog::PreTranslateMessage(msg);
        }
        std::vector<UINT> keysForMe;
    } main;
    ASSERT_NE(::SetTimer(nullptr, 0, 10, &RunNestedAbout), 0u);
    EXPECT_EQ(main.DoModal(nullptr), 42);
    EXPECT_EQ(main.keysForMe, std::vector<UINT>{'A'}) << "the key posted while the about box ran";
    EXPECT_EQ(g_nestedResult, IDCANCEL) << "Escape stays the about box's own";
}

TEST(FrameworkControlsTest, ListBoxWrapperKeepsOrderAndSelection) {
    ProbeDialog parent;
    ASSERT_TRUE(parent.Create(nullptr));
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, RECT{0, 0, 200, 100}, parent.GetSafeHwnd(), 10001));
    list.AddString(L"first");
    list.AddString(L"second");
    list.InsertString(1, L"middle");
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetText(1), L"middle");
    list.SetCurSel(2);
    EXPECT_EQ(list.GetCurSel(), 2);
    list.DeleteString(0);
    EXPECT_EQ(list.GetText(0), L"middle");
    EXPECT_EQ(list.GetText(7), L"");
    parent.DestroyWindow();
}

TEST(FrameworkControlsTest, MenusLoadFromTheProgramsResources) {
    CMenu tray;
    ASSERT_TRUE(tray.LoadMenu(157));
    HMENU popup = tray.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(::GetMenuItemCount(popup), 5);
    EXPECT_EQ(::GetMenuItemID(popup, 0), 32801u);
    EXPECT_EQ(::GetMenuItemID(popup, 4), 32800u);
    CMenu missing;
    EXPECT_FALSE(missing.LoadMenu(9999));
}

}  // namespace
}  // namespace kdx::fw
