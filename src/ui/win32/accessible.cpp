/*
 * Presents a window's client area to assistive programs as one IAccessible object whose children
 * are plain numbers, not objects of their own. A call that concerns a child checks its number,
 * asks the AccessibleSource for a fresh list of nodes and turns the one found into MSAA roles,
 * states, texts or screen coordinates. AccessibleAnchor makes the object on first demand and holds
 * one reference; its Disconnect must run before the source goes away, because the object keeps a
 * bare pointer to it. The notify functions use the same 1-based numbers, and the last function
 * turns key messages into KeyInput.
 */
#include "ui/win32/accessible.h"

#include <oleacc.h>

namespace kdx::win {

namespace {

// The switch has no default, so a compiler can warn when a new AccRole gets no case here; a value
// without a case is reported as a plain client area.
LONG RoleOf(AccRole role) {
    switch (role) {
        case AccRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
        case AccRole::RadioButton: return ROLE_SYSTEM_RADIOBUTTON;
        case AccRole::PageTab: return ROLE_SYSTEM_PAGETAB;
        case AccRole::CheckBox: return ROLE_SYSTEM_CHECKBUTTON;
        case AccRole::Slider: return ROLE_SYSTEM_SLIDER;
        case AccRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
        case AccRole::EditText: return ROLE_SYSTEM_TEXT;
        case AccRole::List: return ROLE_SYSTEM_LIST;
        case AccRole::MenuItem: return ROLE_SYSTEM_MENUITEM;
    }
    return ROLE_SYSTEM_CLIENT;
}

// The bits are independent and add up: ACC_FOCUSED with ACC_FOCUSABLE gives both system states,
// and no bits give 0, the normal state. A bit without a line here is dropped silently.
LONG StateOf(uint32_t state) {
    LONG s = 0;
    if (state & ACC_PRESSED) s |= STATE_SYSTEM_PRESSED;
    if (state & ACC_CHECKED) s |= STATE_SYSTEM_CHECKED;
    if (state & ACC_SELECTED) s |= STATE_SYSTEM_SELECTED;
    if (state & ACC_FOCUSED) s |= STATE_SYSTEM_FOCUSED;
    if (state & ACC_FOCUSABLE) s |= STATE_SYSTEM_FOCUSABLE;
    if (state & ACC_UNAVAILABLE) s |= STATE_SYSTEM_UNAVAILABLE;
    if (state & ACC_HAS_POPUP) s |= STATE_SYSTEM_HASPOPUP;
    if (state & ACC_HOT) s |= STATE_SYSTEM_HOTTRACKED;
    return s;
}

// Hands the caller a BSTR to free with SysFreeString. An empty text becomes a null pointer with
// S_FALSE, the MSAA answer for "no such text", so it stays distinct from the allocation failure
// that also leaves the pointer null.
HRESULT Text(const std::wstring& text, BSTR* out) {
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Every call first checks its out-pointers (E_POINTER), then that the window
// is still there: once it has gone, a client that kept the object gets
// CO_E_OBJNOTCONNECTED from every call, the error screen readers take for a
// dead object (never S_FALSE, which would read as "nothing here").
class AccessibleObject final : public IAccessible {
public:
    // The object starts with one reference, which belongs to the AccessibleAnchor that makes it.
    // The source is borrowed, never deleted here.
    AccessibleObject(HWND hwnd, AccessibleSource* source) : m_hwnd(hwnd), m_source(source) {}
    // Cuts only the link to the window. Clients may still hold references, so the object lives on,
    // and the null source is what later calls test.
    void Disconnect() { m_source = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (out == nullptr) return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three. COM also needs the IUnknown answer to be the same pointer each time, as clients
        // compare it to tell objects apart.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            // The pointer handed out carries its own reference, which the client gives back
            // through Release.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is taken from the return value, never read again from m_refs: another thread
        // may have changed the member or deleted the object by then. With the anchor and one
        // client the count is 2; Disconnect brings it to 1, and the client's own Release reaches 0
        // and deletes.
        const LONG left = ::InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: not scriptable.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (parent == nullptr) return E_POINTER;
        *parent = nullptr;
        if (m_source == nullptr) return CO_E_OBJNOTCONNECTED;
        // The parent is the system's standard object for the whole window, so a client can climb
        // from the client area to the frame. The reference it returns passes to the caller.
        return ::CreateStdAccessibleObject(m_hwnd, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        // The count is already zeroed, so a client that ignores the error still finds no children
        // to walk.
        if (m_source == nullptr) return CO_E_OBJNOTCONNECTED;
        *count = static_cast<LONG>(m_source->Children().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        AccNode node;
        // The node is fetched only to test the number: without that, a child that does not exist
        // would get the same S_FALSE as a real one. CHILDID_SELF is refused too, since Node
        // accepts numbers from 1 up.
        const HRESULT hr = Node(child, &node);
        // Every child is a simple element, answered by this object.
        return hr == S_OK ? S_FALSE : hr;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // The lambda runs only after TextOf has found the source still there, so it may use
        // m_source without a test. The member pointer picks which text of a child is read.
        return TextOf(child, name, [this] { return m_source->WindowName(); }, &AccNode::name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        // The window itself has no value; the empty string turns into S_FALSE in Text.
        return TextOf(child, value, [] { return std::wstring(); }, &AccNode::value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override { return NoText(child, text); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) return E_POINTER;
        ::VariantInit(role);
        LONG value = 0;
        if (IsSelf(child)) {
            // Node makes this test for children, but the branch for the window itself never gets
            // there and needs its own.
            if (m_source == nullptr) return CO_E_OBJNOTCONNECTED;
            value = m_source->WindowRole();
        } else {
            AccNode node;
            const HRESULT hr = Node(child, &node);
            if (hr != S_OK) return hr;
            value = RoleOf(node.role);
        }
        // The type is set only on success. On the error returns above, the variant keeps the
        // VT_EMPTY of VariantInit.
        role->vt = VT_I4;
        role->lVal = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) return E_POINTER;
        ::VariantInit(state);
        LONG value = 0;
        if (IsSelf(child)) {
            if (m_source == nullptr) return CO_E_OBJNOTCONNECTED;
            value = STATE_SYSTEM_FOCUSABLE;
            // The window's state is worked out at each call, not stored. GetFocus sees only the
            // focus of the calling thread's message queue, so the comparison is meaningful on the
            // thread that owns the window.
            if (::GetFocus() == m_hwnd) value |= STATE_SYSTEM_FOCUSED;
            if (!::IsWindowVisible(m_hwnd)) value |= STATE_SYSTEM_INVISIBLE;
        } else {
            AccNode node;
            const HRESULT hr = Node(child, &node);
            if (hr != S_OK) return hr;
            value = StateOf(node.state);
        }
        state->vt = VT_I4;
        state->lVal = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return NoText(child, text); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        if (file == nullptr || topic == nullptr) return E_POINTER;
        *file = nullptr;
        *topic = 0;
        // A bad child number has to be reported as an error before the general answer that there
        // is no help topic.
        const HRESULT hr = Check(child);
        return hr == S_OK ? S_FALSE : hr;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
        return NoText(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (focus == nullptr) return E_POINTER;
        ::VariantInit(focus);
        if (m_source == nullptr) return CO_E_OBJNOTCONNECTED;
        // A popup of this window holding the keyboard answers for the focus.
        if (IDispatch* popup = m_source->FocusedPopup()) {
            // The reference that came with the popup passes on to the client, which drops it when
            // it clears the variant. An AddRef here would leak the popup's object.
            focus->vt = VT_DISPATCH;
            focus->pdispVal = popup;
            return S_OK;
        }
        // Nodes count from 0 but children from 1, because 0 is CHILDID_SELF: a focused node at
        // index 2 is reported as child 3.
        const int index = FocusedNode(m_source->Children());
        if (index >= 0) {
            focus->vt = VT_I4;
            focus->lVal = index + 1;
            return S_OK;
        }
        // With no focused node the window answers for itself, provided it is in the foreground or
        // has the focus. Otherwise the variant stays empty and S_FALSE says the focus is
        // elsewhere.
        if (::GetForegroundWindow() == m_hwnd || ::GetFocus() == m_hwnd) {
            focus->vt = VT_I4;
            focus->lVal = CHILDID_SELF;
            return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection == nullptr) return E_POINTER;
        ::VariantInit(selection);
        // No selection is reported as a whole; a selected child shows it through its own state
        // bits in get_accState.
        return m_source == nullptr ? CO_E_OBJNOTCONNECTED : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return TextOf(child, action, [] { return std::wstring(); }, &AccNode::defaultAction);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        int index = 0;
        // The number is checked before the flags, so a lost window or a wrong child is reported as
        // such whatever was asked. Index also vouches for m_source, which is used below without
        // another test.
        const HRESULT hr = Index(child, &index);
        if (hr != S_OK) return hr;
        // Taking the focus is the one selection supported. Other flags given along with it are
        // ignored; without it the call is refused.
        if ((flags & SELFLAG_TAKEFOCUS) == 0) return DISP_E_MEMBERNOTFOUND;
        return m_source->TakeFocus(index) ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
        *left = *top = *width = *height = 0;
        RECT r{};
        if (IsSelf(child)) {
            if (m_source == nullptr) return CO_E_OBJNOTCONNECTED;
            ::GetClientRect(m_hwnd, &r);
        } else {
            AccNode node;
            const HRESULT hr = Node(child, &node);
            if (hr != S_OK) return hr;
            // Node rectangles are in client coordinates. Both corners are moved to the screen as
            // two points, and the size is taken from the result: a node from (10, 20) to (110, 50)
            // in a client area that starts at (300, 200) gives left 310, top 220, width 100 and
            // height 30.
            r = {node.location.left, node.location.top, node.location.right, node.location.bottom};
        }
        ::MapWindowPoints(m_hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    // The arrows go by place on the window, next and previous by reading
    // order; the window's own siblings are its frame's business.
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) return E_POINTER;
        ::VariantInit(end);
        const HRESULT hr = Check(start);
        if (hr != S_OK) return hr;
        const std::vector<AccNode> nodes = m_source->Children();
        const LONG count = static_cast<LONG>(nodes.size());
        // Check has accepted the variant, so it is known to hold a VT_I4 and lVal may be read.
        const LONG from = start.lVal;
        const bool self = from == CHILDID_SELF;
        LONG target = 0;
        // Goes from child number to index and back: child 3 is searched from index 2, and a
        // neighbour at index 4 comes back as child 5. An answer of -1 turns into 0, which the
        // range test below refuses.
        const auto byPlace = [&](NavDirection d) {
            return self ? 0 : static_cast<LONG>(NodeByPlace(nodes, static_cast<int>(from - 1), d) + 1);
        };
        switch (direction) {
            // Only the window has children. With five of them the first is 1 and the last 5, while
            // a child asked for its own children gets 0.
            case NAVDIR_FIRSTCHILD: target = self ? 1 : 0; break;
            case NAVDIR_LASTCHILD: target = self ? count : 0; break;
            case NAVDIR_NEXT: target = self ? 0 : from + 1; break;
            case NAVDIR_PREVIOUS: target = self ? 0 : from - 1; break;
            case NAVDIR_UP: target = byPlace(NavDirection::Up); break;
            case NAVDIR_DOWN: target = byPlace(NavDirection::Down); break;
            case NAVDIR_LEFT: target = byPlace(NavDirection::Left); break;
            case NAVDIR_RIGHT: target = byPlace(NavDirection::Right); break;
            default: return E_INVALIDARG;
        }
        // One test covers every dead end: the 0 of the cases above, the step before child 1, the
        // step past the last (6 of 5), and the first child of a window with none (1 of 0).
        if (target < 1 || target > count) return S_FALSE;
        end->vt = VT_I4;
        end->lVal = target;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        if (child == nullptr) return E_POINTER;
        ::VariantInit(child);
        if (m_source == nullptr) return CO_E_OBJNOTCONNECTED;
        // Clients give screen coordinates, while the nodes are placed in client coordinates.
        POINT p{x, y};
        ::ScreenToClient(m_hwnd, &p);
        RECT client{};
        ::GetClientRect(m_hwnd, &client);
        if (!::PtInRect(&client, p)) return S_FALSE;
        const std::vector<AccNode> nodes = m_source->Children();
        child->vt = VT_I4;
        // A point inside the window but on no node belongs to the window itself, so that is the
        // answer unless the loop finds better.
        child->lVal = CHILDID_SELF;
        // Where nodes overlap, the earlier one in the list wins.
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].location.Contains(p.x, p.y)) {
                child->lVal = static_cast<LONG>(i + 1);
                break;
            }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        int index = 0;
        // The window itself has no default action, and Index refuses CHILDID_SELF as an invalid
        // argument. A child the source has no action for gets DISP_E_MEMBERNOTFOUND instead.
        const HRESULT hr = Index(child, &index);
        if (hr != S_OK) return hr;
        return m_source->DoDefaultAction(index) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override {
        return m_source == nullptr ? CO_E_OBJNOTCONNECTED : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override {
        return m_source == nullptr ? CO_E_OBJNOTCONNECTED : E_NOTIMPL;
    }

private:
    // Private, so the object can neither sit on the stack nor be deleted from outside; it ends
    // only through Release.
    ~AccessibleObject() = default;

    // The type is tested first, because lVal is one member of a union and means nothing under
    // another type.
    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

    // The object itself or one of its children, on a live window.
    HRESULT Check(const VARIANT& child) {
        if (m_source == nullptr) return CO_E_OBJNOTCONNECTED;
        if (IsSelf(child)) return S_OK;
        AccNode node;
        return Node(child, &node);
    }
    // Turns a child number into the 0-based index the source expects: with three children, 3 gives
    // 2 and 4 is refused. S_OK also promises a live m_source, which accSelect and
    // accDoDefaultAction rely on.
    HRESULT Index(const VARIANT& child, int* index) {
        if (m_source == nullptr) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4 || child.lVal == CHILDID_SELF) return E_INVALIDARG;
        const LONG count = static_cast<LONG>(m_source->Children().size());
        if (child.lVal < 1 || child.lVal > count) return E_INVALIDARG;
        *index = static_cast<int>(child.lVal - 1);
        return S_OK;
    }
    // Copies the node out, because the list is local and gone on return. The list is asked for
    // anew each time, so a number means a position in the current list, not a lasting identity.
    HRESULT Node(const VARIANT& child, AccNode* node) {
        if (m_source == nullptr) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        const std::vector<AccNode> nodes = m_source->Children();
        // The signed test comes first, so a negative number never reaches the cast, where it would
        // turn into a huge size.
        if (child.lVal < 1 || static_cast<size_t>(child.lVal) > nodes.size()) return E_INVALIDARG;
        *node = nodes[static_cast<size_t>(child.lVal - 1)];
        return S_OK;
    }
    // A text of the object (`self`) or of a child (`field`).
    template <typename Self>
    HRESULT TextOf(const VARIANT& child, BSTR* out, Self self, std::wstring AccNode::*field) {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // Has to come before self() is called, since the callers' lambdas may read m_source.
        if (m_source == nullptr) return CO_E_OBJNOTCONNECTED;
        if (IsSelf(child)) return Text(self(), out);
        AccNode node;
        const HRESULT hr = Node(child, &node);
        return hr == S_OK ? Text(node.*field, out) : hr;
    }
    // Texts nothing here has (description, help, shortcut).
    HRESULT NoText(const VARIANT& child, BSTR* out) {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        const HRESULT hr = Check(child);
        return hr == S_OK ? S_FALSE : hr;
    }

    LONG m_refs = 1;
    HWND m_hwnd;
    AccessibleSource* m_source;
};

LRESULT AccessibleAnchor::OnGetObject(HWND hwnd, AccessibleSource& source, WPARAM wParam, LPARAM lParam) {
    // OBJID_CLIENT is a negative 32-bit value, and on 64-bit Windows the upper half of lParam need
    // not carry its sign, so only the low 32 bits are compared.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) return 0;
    // Clients in other processes reach the object through COM.
    static const bool comReady = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) || true;
    (void)comReady;
    // The window and source count only when the object is made; later calls reuse it until
    // Disconnect.
    if (m_object == nullptr) m_object = new AccessibleObject(hwnd, &source);
    // LresultFromObject takes a reference of its own for the client, so the anchor's stays with
    // the anchor.
    return ::LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(m_object));
}

IDispatch* AccessibleAnchor::Object(HWND hwnd, AccessibleSource& source) {
    if (m_object == nullptr) m_object = new AccessibleObject(hwnd, &source);
    // Without this the caller's Release would use up the anchor's reference and leave m_object
    // dangling.
    m_object->AddRef();
    return m_object;
}

void AccessibleAnchor::Disconnect() {
    if (m_object == nullptr) return;
    // The source is cut before the reference is dropped, because a client may keep the object
    // alive past the Release. Clearing m_object makes a second call harmless, as when the
    // destructor follows an explicit Disconnect.
    m_object->Disconnect();
    m_object->Release();
    m_object = nullptr;
}

void NotifyChild(DWORD event, HWND hwnd, int index) {
    // An index below 0 stands for no child and sends nothing. Index 0 goes out as child 1,
    // matching the numbers the object answers to.
    if (hwnd != nullptr && index >= 0) ::NotifyWinEvent(event, hwnd, OBJID_CLIENT, index + 1);
}

void NotifyClient(DWORD event, HWND hwnd) {
    if (hwnd != nullptr) ::NotifyWinEvent(event, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace kdx::win

namespace kdx::win {

bool KeyFromMessage(const MSG& msg, KeyInput* key) {
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if (!down && !up) return false;
    // Built in a local and copied out only at the end, so *key stays untouched whenever the result
    // is false.
    KeyInput k;
    k.release = up;
    // GetKeyState sets the top bit while a key is down, which makes the SHORT negative. It gives
    // the state that goes with the message being handled, not the one at this instant.
    k.shift = ::GetKeyState(VK_SHIFT) < 0;
    k.ctrl = ::GetKeyState(VK_CONTROL) < 0;
    // Bit 29 of lParam is the message's own mark that Alt was held; the key state covers plain key
    // messages, where that bit is clear.
    k.alt = (msg.lParam & (1 << 29)) != 0 || ::GetKeyState(VK_MENU) < 0;
    const WPARAM vk = msg.wParam;
    switch (vk) {
        case VK_TAB: k.key = Key::Tab; break;
        case VK_SPACE: k.key = Key::Space; break;
        case VK_RETURN: k.key = Key::Enter; break;
        case VK_ESCAPE: k.key = Key::Escape; break;
        case VK_LEFT: k.key = Key::Left; break;
        case VK_RIGHT: k.key = Key::Right; break;
        case VK_UP: k.key = Key::Up; break;
        case VK_DOWN: k.key = Key::Down; break;
        case VK_APPS: k.key = Key::ContextMenu; break;
        case VK_F2: k.key = Key::F2; break;
        case VK_DELETE: k.key = Key::Delete; break;
        case VK_F10:
            // Shift+F10 is the context-menu key of keyboards without one.
            if (!k.shift) return false;
            k.key = Key::ContextMenu;
            break;
        default:
            // The virtual keys of the digit row equal their characters, so '7' minus '0' gives 7.
            // Zero is left out and counts as an unknown key, here and on the number pad.
            if (vk >= '1' && vk <= '9') {
                k.key = Key::Digit;
                k.digit = static_cast<int>(vk - '0');
            } else if (vk >= VK_NUMPAD1 && vk <= VK_NUMPAD9) {
                k.key = Key::Digit;
                k.digit = static_cast<int>(vk - VK_NUMPAD0);
            } else {
                return false;
            }
    }
    *key = k;
    return true;
}

}  // namespace kdx::win
