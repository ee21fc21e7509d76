// The list with in-place editing, driven as the system and the main window
// drive it: a code-1 character opens the editor, key releases and focus
// changes end it, and the parent hears about every ending.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "framework/win32/controls.h"
#include "ui/controls/win32/editable_list.h"

namespace kdx::win {
namespace {

// The list's parent: records what the list tells it.
class ParentProbe : public fw::CWnd {
public:
    struct Change {
        int index;
        std::wstring previous;
    };
    std::vector<Change> changes;
    int finished = 0;

    LRESULT OnItemChanged(WPARAM index, LPARAM previous) {
        changes.push_back({static_cast<int>(index), reinterpret_cast<const wchar_t*>(previous)});
        return 0;
    }
    LRESULT OnEditFinished(WPARAM, LPARAM) {
        ++finished;
        return 0;
    }
    // Colours the list as the main window does: white on black in its own font.
    LRESULT OnListColour(WPARAM dc, LPARAM) {
        ::SelectObject(reinterpret_cast<HDC>(dc), font);
        ::SetBkColor(reinterpret_cast<HDC>(dc), RGB(0, 0, 0));
        ::SetTextColor(reinterpret_cast<HDC>(dc), RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(brush);
    }
    ~ParentProbe() override {
        ::DeleteObject(font);
        ::DeleteObject(brush);
    }

    HFONT font = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Consolas");
    HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 0));

    KDX_DECLARE_MESSAGE_MAP()
};

KDX_BEGIN_MESSAGE_MAP(ParentProbe, fw::CWnd)
    KDX_ON_MESSAGE(ItemChangedNotify, OnItemChanged)
    KDX_ON_MESSAGE(EditFinishedNotify, OnEditFinished)
    KDX_ON_MESSAGE(WM_CTLCOLORLISTBOX, OnListColour)
KDX_END_MESSAGE_MAP()

class EditableListTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreateEx(0, L"STATIC", L"probe", WS_POPUP | WS_VISIBLE, RECT{50, 50, 350, 350}, nullptr, 0));
        ASSERT_TRUE(other.CreateEx(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, RECT{0, 260, 100, 280}, parent, 7));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, RECT{10, 10, 210, 110}, parent, 10002));
        for (const wchar_t* line : {L"[\u2193]A", L"    100ms", L"[\u2191]A", L"    200ms", L"[\u2193]B", L"    5ms",
                                    L"[\u2191]B", L"    7ms", L"[\u2193]C"})
            list.AddString(line);
        list.SetCurSel(1);
        ::SetForegroundWindow(parent);
        ::SetFocus(list);
    }

    void Open() { list.SendMessage(WM_CHAR, BEGIN_EDIT_CHAR); }
    void Type(const std::wstring& text) { ::SetWindowTextW(list.EditBox(), text.c_str()); }
    void Release(WPARAM key) { ::SendMessageW(list.EditBox(), WM_KEYUP, key, 0); }
    int EditBoxesOpen() {
        int n = 0;
        for (HWND child = ::GetWindow(list, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) ++n;
        return n;
    }

    ParentProbe parent;
    fw::CWnd other;
    CEditableListBox list;
};

TEST_F(EditableListTest, CodeOneOpensTheEditorOverTheSelectedLine) {
    list.SendMessage(WM_CHAR, 'x');
    list.SendMessage(WM_KEYUP, VK_INSERT);
    EXPECT_EQ(list.EditBox(), nullptr);

    Open();
    HWND box = list.EditBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(list.EditIndex(), 1);
    wchar_t text[32] = {};
    ::GetWindowTextW(box, text, 32);
    EXPECT_STREQ(text, L"    100ms");
    const LRESULT selection = ::SendMessageW(box, EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), 9);
    EXPECT_EQ(::GetFocus(), box);
    EXPECT_EQ(::GetDlgCtrlID(box), 1);
    EXPECT_TRUE(::GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

    RECT line{}, boxRect{};
    list.GetItemRect(1, &line);
    ::GetWindowRect(box, &boxRect);
    ::MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&boxRect), 2);
    EXPECT_EQ(boxRect.top, line.top - 2);
    EXPECT_EQ(boxRect.bottom, line.bottom + 2);
    EXPECT_EQ(boxRect.right - boxRect.left, line.right - line.left);

    // The code was used up: neither Insert nor a right-click on the line opens a second box.
    list.SendMessage(WM_KEYUP, VK_INSERT);
    list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(line.left + 3, line.top + 3));
    EXPECT_EQ(list.EditBox(), box);
    EXPECT_EQ(EditBoxesOpen(), 1);
}

TEST_F(EditableListTest, TheEditorIsDrawnLikeTheList) {
    Open();
    HWND box = list.EditBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)), parent.font);
    // What the box asks its parent, the list, when it paints.
    HDC dc = ::GetDC(box);
    const LRESULT brush = ::SendMessageW(list, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), parent.brush);
    EXPECT_EQ(::GetBkColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(::GetTextColor(dc), RGB(255, 255, 255));
    ::ReleaseDC(box, dc);
}

TEST_F(EditableListTest, EnterKeepsAChangedLineInPlaceAndNotifies) {
    Open();
    Type(L"250");
    Release(VK_RETURN);
    EXPECT_EQ(list.EditBox(), nullptr);
    EXPECT_EQ(EditBoxesOpen(), 0);
    EXPECT_EQ(list.EditIndex(), -1);
    EXPECT_EQ(list.GetCount(), 9);
    EXPECT_EQ(list.GetText(1), L"250");
    EXPECT_EQ(list.GetCurSel(), 1);
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes[0].index, 1);
    EXPECT_EQ(parent.changes[0].previous, L"    100ms");
    // The focused box, destroyed, asks once more from inside; that request
    // finds nothing to edit and only notifies again.
    EXPECT_EQ(parent.finished, 2);
    // The keyboard goes on in the list.
    EXPECT_EQ(::GetFocus(), list.GetSafeHwnd());
}

TEST_F(EditableListTest, EnterOnUnchangedTextLeavesTheLine) {
    Open();
    Release(VK_RETURN);
    EXPECT_EQ(list.GetText(1), L"    100ms");
    EXPECT_TRUE(parent.changes.empty());
    EXPECT_GE(parent.finished, 1);
}

TEST_F(EditableListTest, EscapeDiscardsAndStillNotifies) {
    Open();
    Type(L"999");
    Release(VK_ESCAPE);
    EXPECT_EQ(list.EditBox(), nullptr);
    EXPECT_EQ(list.GetText(1), L"    100ms");
    EXPECT_TRUE(parent.changes.empty());
    EXPECT_GE(parent.finished, 1);
}

// An editor opened by a menu item chosen with Enter (or Escape) opens while
// that key is still down: its release belongs to the menu, and the box waits
// for the user's own.
TEST_F(EditableListTest, TheReleaseOfAKeyHeldWhenTheEditorOpensIsNotItsAnswer) {
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
        SCOPED_TRACE(key);
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        state[key] = 0x80;
        ::SetKeyboardState(state);
        list.SetCurSel(1);
        ::SetFocus(list);
        Open();
        state[key] = 0;
        ::SetKeyboardState(state);
        ASSERT_NE(list.EditBox(), nullptr);
        const std::wstring before = list.GetText(1);
        Type(L"777");
        Release(key);
        EXPECT_NE(list.EditBox(), nullptr);
        Release(key);  // pressed again by the user
        EXPECT_EQ(list.EditBox(), nullptr);
        EXPECT_EQ(list.GetText(1), key == VK_RETURN ? L"777" : before);
    }
}

TEST_F(EditableListTest, OtherKeysKeepTheEditorOpen) {
    Open();
    Release('A');
    Release(VK_INSERT);
    EXPECT_NE(list.EditBox(), nullptr);
    EXPECT_EQ(parent.finished, 0);
}

TEST_F(EditableListTest, FocusLossScrollingAndResizingKeepTheText) {
    struct Case {
        const char* name;
        void (*end)(HWND list, HWND other);
    } cases[] = {
        {"focus", [](HWND, HWND elsewhere) { ::SetFocus(elsewhere); }},
        {"vscroll", [](HWND box, HWND) { ::SendMessageW(box, WM_VSCROLL, SB_LINEDOWN, 0); }},
        {"hscroll", [](HWND box, HWND) { ::SendMessageW(box, WM_HSCROLL, SB_LINERIGHT, 0); }},
        {"size", [](HWND box, HWND) { ::SetWindowPos(box, nullptr, 0, 0, 220, 90, SWP_NOMOVE | SWP_NOZORDER); }},
    };
    int line = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.SetCurSel(line);
        ::SetFocus(list);
        Open();
        ASSERT_NE(list.EditBox(), nullptr);
        Type(L"kept " + std::to_wstring(line));
        parent.finished = 0;
        c.end(list, other);
        EXPECT_EQ(list.EditBox(), nullptr);
        EXPECT_EQ(list.GetText(line), L"kept " + std::to_wstring(line));
        EXPECT_GE(parent.finished, 1);
        // Focus that went elsewhere stays there.
        if (std::string(c.name) == "focus") {
            EXPECT_EQ(::GetFocus(), other.GetSafeHwnd());
        }
        line += 2;
    }
}

TEST_F(EditableListTest, ARequestAfterTheEditorIsGoneIsHarmless) {
    Open();
    Type(L"1");
    Release(VK_RETURN);
    const int finished = parent.finished;
    list.SendMessage(EndEditRequest, 1);
    list.SendMessage(EndEditRequest, 0);
    EXPECT_EQ(list.GetText(1), L"1");
    EXPECT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.finished, finished);
}

TEST_F(EditableListTest, NothingOpensWithoutASelectedLine) {
    list.SetCurSel(-1);
    Open();
    EXPECT_EQ(list.EditBox(), nullptr);
    EXPECT_EQ(list.EditIndex(), -1);
}

TEST_F(EditableListTest, DestroyingTheListWhileEditingKeepsTheObjectsUsable) {
    {
        CEditableListBox second;
        ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, RECT{10, 120, 210, 200}, parent, 10003));
        second.AddString(L"x");
        second.SetCurSel(0);
        second.SendMessage(WM_CHAR, BEGIN_EDIT_CHAR);
        ASSERT_NE(second.EditBox(), nullptr);
    }  // the object goes with its window and its box
    // The page's list is destroyed and created again while an edit is open.
    Open();
    ASSERT_NE(list.EditBox(), nullptr);
    list.DestroyWindow();
    EXPECT_EQ(list.EditBox(), nullptr);
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, RECT{10, 10, 210, 110}, parent, 10002));
    list.AddString(L"    3ms");
    list.SetCurSel(0);
    Open();
    EXPECT_NE(list.EditBox(), nullptr);
    EXPECT_EQ(list.EditIndex(), 0);
}

}  // namespace
}  // namespace kdx::win
