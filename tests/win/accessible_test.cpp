// The accessible object a skinned window serves on WM_GETOBJECT, reached as a
// client reaches it (AccessibleObjectFromWindow): out-pointers, a window that
// has gone, and navigation by place and by order.
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/win32/accessible.h"

namespace kdx::win {
namespace {

// The window under test: answers WM_GETOBJECT from g_source.
FunctionSource* g_source = nullptr;
// SetUp sets both globals before it creates the window, and TearDown clears them after destroying
// it. The window procedure checks only this one for null before it uses either.
AccessibleAnchor* g_anchor = nullptr;

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETOBJECT && g_anchor != nullptr) {
        const LRESULT answer = g_anchor->OnGetObject(hwnd, *g_source, wParam, lParam);
        // Zero means the anchor had no answer for this request, which then gets the default
        // handling below.
        if (answer != 0) return answer;
    }
    // A client may still hold the object at this point. Disconnecting it here is what turns its
    // later calls into CO_E_OBJNOTCONNECTED.
    if (message == WM_DESTROY && g_anchor != nullptr) g_anchor->Disconnect();
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

AccNode Node(const wchar_t* name, Rect where) {
    AccNode n;
    n.name = name;
    n.location = where;
    n.state = ACC_FOCUSABLE;
    n.defaultAction = L"Press";
    return n;
}

// IAccessible takes child ids as VT_I4 variants: CHILDID_SELF, which is 0, means the object
// itself, and its simple children count from 1. In this fixture A is 1, B is 2, Slot is 3 and
// Apply is 4.
VARIANT Child(LONG id) {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// Gives each test a real window and the IAccessible a client would get from it. The source, the
// anchor and the window live for one test, while the window class is registered once and stays. An
// assertion that fails in SetUp skips the test body but not TearDown, which is why the handles
// start as null and are checked there.
class AccessibleObjectTest : public testing::Test {
protected:
    void SetUp() override {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // The static initialiser runs once per process, because registering the same class name a
        // second time would fail.
        static const ATOM cls = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &TestWindowProc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"KdxAccessibleTest";
            return ::RegisterClassW(&wc);
        }();
        ASSERT_NE(cls, 0);
        // Two rows: A and B, then Slot under A and Apply under B.
        m_source.name = L"window";
        m_source.role = ROLE_SYSTEM_CLIENT;
        // The order of this list sets the child ids and the reading order, and the rectangles set
        // the neighbours for the arrow directions. The navigation table depends on both.
        m_source.children = [] {
            return std::vector<AccNode>{Node(L"A", {10, 10, 60, 30}), Node(L"B", {80, 10, 130, 30}),
                                        Node(L"Slot", {10, 50, 60, 70}), Node(L"Apply", {80, 50, 130, 70})};
        };
        // These must be in place before the window exists, since its procedure already runs during
        // CreateWindowExW.
        g_source = &m_source;
        g_anchor = &m_anchor;
        // A popup without border or caption has its client area at the window's own corner. The
        // hit test's screen point 120,120 is therefore client point 20,20.
        m_hwnd = ::CreateWindowExW(0, L"KdxAccessibleTest", L"acc", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                   nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        // This sends WM_GETOBJECT to the window, so the request passes through TestWindowProc. The
        // reference that comes back belongs to the fixture.
        ASSERT_EQ(::AccessibleObjectFromWindow(m_hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                               reinterpret_cast<void**>(&m_acc)),
                  S_OK);
        ASSERT_NE(m_acc, nullptr);
    }
    void TearDown() override {
        // The reference has to go before CoUninitialize, and also when the window is already gone.
        if (m_acc != nullptr) m_acc->Release();
        // The disconnection test destroys the window itself, so the handle can be stale here.
        if (m_hwnd != nullptr && ::IsWindow(m_hwnd)) ::DestroyWindow(m_hwnd);
        g_anchor = nullptr;
        g_source = nullptr;
        ::CoUninitialize();
    }

    std::wstring NameOf(LONG id) {
        BSTR name = nullptr;
        std::wstring out;
        // The BSTR belongs to the caller, so its text is copied before it is freed. A child
        // without a name gives an empty string.
        if (m_acc->get_accName(Child(id), &name) == S_OK && name != nullptr) out = name;
        if (name != nullptr) ::SysFreeString(name);
        return out;
    }
    // The child accNavigate reaches, "-" for none, "error" on a failure.
    std::wstring Navigate(LONG direction, LONG from) {
        VARIANT end;
        const HRESULT hr = m_acc->accNavigate(direction, Child(from), &end);
        if (hr == S_FALSE) return L"-";
        // S_FALSE was handled above as no neighbour. The result is checked first because end is
        // not initialised and may be read only after S_OK.
        if (hr != S_OK || end.vt != VT_I4) return L"error";
        return NameOf(end.lVal);
    }

    FunctionSource m_source;
    AccessibleAnchor m_anchor;
    HWND m_hwnd = nullptr;
    IAccessible* m_acc = nullptr;
};

// Every call that hands something back, with its out-pointer null or real.
std::vector<std::pair<const char*, std::function<HRESULT(IAccessible*, bool)>>> Calls() {
    // The returned callables use these after Calls has returned, so they need static storage.
    static BSTR text;
    static VARIANT var;
    static IDispatch* dispatch;
    static LONG n, x, y, w, h;
    const auto b = [](bool real) { return real ? &text : nullptr; };
    const auto v = [](bool real) { return real ? &var : nullptr; };
    return {
        {"accParent", [](IAccessible* a, bool r) { return a->get_accParent(r ? &dispatch : nullptr); }},
        {"accChildCount", [](IAccessible* a, bool r) { return a->get_accChildCount(r ? &n : nullptr); }},
        {"accChild", [](IAccessible* a, bool r) { return a->get_accChild(Child(1), r ? &dispatch : nullptr); }},
        {"accName", [b](IAccessible* a, bool r) { return a->get_accName(Child(1), b(r)); }},
        {"accName self", [b](IAccessible* a, bool r) { return a->get_accName(Child(CHILDID_SELF), b(r)); }},
        {"accValue", [b](IAccessible* a, bool r) { return a->get_accValue(Child(1), b(r)); }},
        {"accValue self", [b](IAccessible* a, bool r) { return a->get_accValue(Child(CHILDID_SELF), b(r)); }},
        {"accDescription", [b](IAccessible* a, bool r) { return a->get_accDescription(Child(1), b(r)); }},
        {"accRole", [v](IAccessible* a, bool r) { return a->get_accRole(Child(1), v(r)); }},
        {"accState", [v](IAccessible* a, bool r) { return a->get_accState(Child(CHILDID_SELF), v(r)); }},
        {"accHelp", [b](IAccessible* a, bool r) { return a->get_accHelp(Child(1), b(r)); }},
        {"accHelpTopic", [b](IAccessible* a, bool r) { return a->get_accHelpTopic(b(r), Child(1), r ? &n : nullptr); }},
        {"accKeyboardShortcut", [b](IAccessible* a, bool r) { return a->get_accKeyboardShortcut(Child(1), b(r)); }},
        {"accFocus", [v](IAccessible* a, bool r) { return a->get_accFocus(v(r)); }},
        {"accSelection", [v](IAccessible* a, bool r) { return a->get_accSelection(v(r)); }},
        {"accDefaultAction", [b](IAccessible* a, bool r) { return a->get_accDefaultAction(Child(1), b(r)); }},
        {"accDefaultAction self", [b](IAccessible* a, bool r) { return a->get_accDefaultAction(Child(CHILDID_SELF), b(r)); }},
        {"accLocation", [](IAccessible* a, bool r) { return a->accLocation(r ? &x : nullptr, &y, &w, &h, Child(1)); }},
        {"accNavigate", [v](IAccessible* a, bool r) { return a->accNavigate(NAVDIR_DOWN, Child(1), v(r)); }},
        {"accHitTest", [v](IAccessible* a, bool r) { return a->accHitTest(120, 120, v(r)); }},
    };
}

TEST_F(AccessibleObjectTest, NullOutPointersGetEPointer) {
    // The window is still alive here, so E_POINTER can come only from the missing pointer. For
    // accLocation just the first of the four is null, and that must be enough.
    for (const auto& [name, call] : Calls()) EXPECT_EQ(call(m_acc, false), E_POINTER) << name;
}

// A screen reader that kept the object past the window learns that it is
// dead: an error from every call, never S_FALSE ("nothing here").
TEST_F(AccessibleObjectTest, AfterTheWindowHasGoneEveryCallSaysDisconnected) {
    // This first round proves that the same calls work on a live window, so the errors after
    // DestroyWindow come from its end and not from the arguments.
    for (const auto& [name, call] : Calls()) {
        const HRESULT hr = call(m_acc, true);
        EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << name << " " << std::hex << hr;
    }
    ::DestroyWindow(m_hwnd);
    for (const auto& [name, call] : Calls()) EXPECT_EQ(call(m_acc, true), CO_E_OBJNOTCONNECTED) << name;
    // These two hand nothing back and so are not in Calls; they are checked separately.
    EXPECT_EQ(m_acc->accDoDefaultAction(Child(1)), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(m_acc->accSelect(SELFLAG_TAKEFOCUS, Child(1)), CO_E_OBJNOTCONNECTED);
}

// The two kinds of navigation disagree on this layout. From A, down reaches Slot, which is child
// 3, although B is next in order. From B, next reaches Slot, although down reaches Apply.
TEST_F(AccessibleObjectTest, ArrowsGoByPlaceNextAndPreviousByOrder) {
    struct Row {
        LONG direction;
        LONG from;
        const wchar_t* to;
    } rows[] = {
        {NAVDIR_RIGHT, 1, L"B"},    {NAVDIR_DOWN, 1, L"Slot"},  {NAVDIR_LEFT, 2, L"A"},
        {NAVDIR_DOWN, 2, L"Apply"}, {NAVDIR_UP, 3, L"A"},       {NAVDIR_RIGHT, 3, L"Apply"},
        {NAVDIR_UP, 4, L"B"},       {NAVDIR_LEFT, 4, L"Slot"},  {NAVDIR_UP, 1, L"-"},
        {NAVDIR_NEXT, 2, L"Slot"},   // reading order: Slot follows B, although it lies left of it
        {NAVDIR_PREVIOUS, 3, L"B"},  {NAVDIR_NEXT, 4, L"-"},   {NAVDIR_PREVIOUS, 1, L"-"},
        {NAVDIR_FIRSTCHILD, CHILDID_SELF, L"A"}, {NAVDIR_LASTCHILD, CHILDID_SELF, L"Apply"},
        {NAVDIR_FIRSTCHILD, 2, L"-"},  // a simple element has no children
        {NAVDIR_DOWN, CHILDID_SELF, L"-"},
    };
    for (const Row& r : rows) EXPECT_EQ(Navigate(r.direction, r.from), r.to) << r.direction << " from " << r.from;
    VARIANT end;
    // Only ids 1 to 4 exist. An unknown child is an invalid argument, unlike a known child without
    // a neighbour, which gets S_FALSE.
    EXPECT_EQ(m_acc->accNavigate(NAVDIR_DOWN, Child(9), &end), E_INVALIDARG);
    // Child 1 is valid, so the refusal is due to the direction, which is none of the NAVDIR
    // values.
    EXPECT_EQ(m_acc->accNavigate(0x100, Child(1), &end), E_INVALIDARG);
}

}  // namespace
}  // namespace kdx::win
