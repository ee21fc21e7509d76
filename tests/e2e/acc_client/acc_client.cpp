// A small Active Accessibility client for the end-to-end tests, as a screen
// reader sees the program: it finds a window by title, reads its client
// object and acts on its children.
//
//   acc_client list TITLE             one line per child: id, role, state (hex), name, [value]
//   acc_client do TITLE NAME          the default action of the child named NAME
//   acc_client focus TITLE            the name of the focused child (accFocus), "-" for none
//   acc_client location TITLE NAME    screen rectangle of the child: left top width height
//
// Exit status 0 on success, 1 when the window, the object or the child is
// missing, 2 on bad arguments.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

// A text property of child `id` (get_accName, get_accValue, ...), "" when it has none.
std::wstring Text(IAccessible* acc, LONG id, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    BSTR text = nullptr;
    std::wstring out;
    if ((acc->*get)(child, &text) == S_OK && text != nullptr) out = text;
    if (text != nullptr) SysFreeString(text);
    return out;
}

std::wstring Name(IAccessible* acc, LONG id) { return Text(acc, id, &IAccessible::get_accName); }
std::wstring Value(IAccessible* acc, LONG id) { return Text(acc, id, &IAccessible::get_accValue); }

LONG Number(IAccessible* acc, LONG id, bool role) {
    VARIANT child, out;
    VariantInit(&child);
    VariantInit(&out);
    child.vt = VT_I4;
    child.lVal = id;
    const HRESULT hr = role ? acc->get_accRole(child, &out) : acc->get_accState(child, &out);
    return hr == S_OK && out.vt == VT_I4 ? out.lVal : -1;
}

void Print(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), n, nullptr, nullptr);
    std::fputs(bytes.c_str(), stdout);
}

// Child id of the child named `name`, 0 when none.
LONG Find(IAccessible* acc, const std::wstring& name) {
    LONG count = 0;
    if (acc->get_accChildCount(&count) != S_OK) return 0;
    for (LONG id = 1; id <= count; ++id)
        if (Name(acc, id) == name) return id;
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: acc_client list|do|focus|location TITLE [NAME]\n", stderr);
        return 2;
    }
    const std::wstring verb = argv[1];
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND window = FindWindowW(nullptr, argv[2]);
    if (window == nullptr) {
        std::fputs("no window\n", stderr);
        return 1;
    }
    IAccessible* acc = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&acc))) ||
        acc == nullptr) {
        std::fputs("no accessible object\n", stderr);
        return 1;
    }
    int status = 0;
    if (verb == L"list") {
        LONG count = 0;
        acc->get_accChildCount(&count);
        for (LONG id = 1; id <= count; ++id) {
            VARIANT child;
            VariantInit(&child);
            child.vt = VT_I4;
            child.lVal = id;
            IDispatch* object = nullptr;
            acc->get_accChild(child, &object);  // simple elements: none
            if (object != nullptr) object->Release();
            std::printf("%ld\t%ld\t%lx\t", id, Number(acc, id, true), static_cast<unsigned long>(Number(acc, id, false)));
            Print(Name(acc, id));
            const std::wstring value = Value(acc, id);
            if (!value.empty()) {
                std::fputs("\t", stdout);
                Print(value);
            }
            std::fputs("\n", stdout);
        }
    } else if (verb == L"focus") {
        VARIANT focus;
        VariantInit(&focus);
        if (acc->get_accFocus(&focus) == S_OK && focus.vt == VT_I4 && focus.lVal != CHILDID_SELF)
            Print(Name(acc, focus.lVal));
        else
            std::fputs("-", stdout);
        std::fputs("\n", stdout);
    } else if ((verb == L"do" || verb == L"location") && argc >= 4) {
        const LONG id = Find(acc, argv[3]);
        if (id == 0) {
            std::fputs("no such child\n", stderr);
            status = 1;
        } else {
            VARIANT child;
            VariantInit(&child);
            child.vt = VT_I4;
            child.lVal = id;
            if (verb == L"do") {
                status = acc->accDoDefaultAction(child) == S_OK ? 0 : 1;
            } else {
                LONG left = 0, top = 0, width = 0, height = 0;
                status = acc->accLocation(&left, &top, &width, &height, child) == S_OK ? 0 : 1;
                std::printf("%ld %ld %ld %ld\n", left, top, width, height);
            }
        }
    } else {
        status = 2;
    }
    std::fflush(stdout);
    acc->Release();
    CoUninitialize();
    return status;
}
