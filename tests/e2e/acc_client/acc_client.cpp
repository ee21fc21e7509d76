// A small Active Accessibility client for the end-to-end tests, as a screen
// reader sees the program: it finds a window by title, reads its client
// object and acts on its children.
//
//   acc_client list TITLE             one line per child: id, role, state (hex), name, [value]
//   acc_client do TITLE NAME          the default action of the child named NAME
//   acc_client focus TITLE            the name of the focused child (accFocus), "-" for none;
//                                     a popup answering for the focus (an open menu) is asked in turn
//   acc_client location TITLE NAME    screen rectangle of the child: left top width height
//   acc_client navigate TITLE NAME DIR  the child accNavigate reaches from NAME (up, down, left,
//                                     right, next, previous), "-" for none
//   acc_client watch SECONDS          the events other processes raise, one line each: event
//                                     (focus, alert, namechange, statechange, menupopupstart,
//                                     menupopupend, other in hex), window title, child, child's name
//   acc_client serve                  any number of the commands above but watch, one a line on
//                                     standard input (UTF-8, arguments separated by tabs), each
//                                     answered by its output and then a line of "\x1e" and its
//                                     exit status; ends at the end of the input. Wine takes about a
//                                     second to start a program, so the tests keep one running.
//
// Exit status 0 on success, 1 when the window, the object or the child is
// missing, 2 on bad arguments. Each command looks the window and its object up
// afresh, served or not.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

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

// The name of the focused object or child that `acc` reports, "" for none.
std::wstring FocusName(IAccessible* acc, int depth = 0) {
    VARIANT focus;
    VariantInit(&focus);
    if (acc->get_accFocus(&focus) != S_OK) return L"";
    std::wstring name;
    if (focus.vt == VT_I4 && focus.lVal != CHILDID_SELF) {
        name = Name(acc, focus.lVal);
    } else if (focus.vt == VT_DISPATCH && focus.pdispVal != nullptr && depth < 4) {
        IAccessible* inner = nullptr;
        if (SUCCEEDED(focus.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&inner)))) {
            name = FocusName(inner, depth + 1);
            if (name.empty()) name = Name(inner, CHILDID_SELF);
            inner->Release();
        }
    }
    VariantClear(&focus);
    return name;
}

const char* EventName(DWORD event) {
    switch (event) {
        case EVENT_OBJECT_FOCUS: return "focus";
        case EVENT_SYSTEM_ALERT: return "alert";
        case EVENT_OBJECT_NAMECHANGE: return "namechange";
        case EVENT_OBJECT_STATECHANGE: return "statechange";
        case EVENT_SYSTEM_MENUPOPUPSTART: return "menupopupstart";
        case EVENT_SYSTEM_MENUPOPUPEND: return "menupopupend";
        default: return nullptr;
    }
}

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    const char* name = EventName(event);
    if (name == nullptr) return;  // only what the tests look for
    wchar_t title[128] = {};
    if (hwnd != nullptr) GetWindowTextW(hwnd, title, 128);
    std::printf("%s\t", name);
    Print(title);
    std::printf("\t%ld\t%ld\t", object, child);
    IAccessible* acc = nullptr;
    VARIANT id;
    VariantInit(&id);
    // The window may be gone by now: then the name stays empty.
    if (object == OBJID_CLIENT &&
        AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(object), static_cast<DWORD>(child), &acc, &id) == S_OK &&
        acc != nullptr) {
        BSTR text = nullptr;
        if (acc->get_accName(id, &text) == S_OK && text != nullptr) Print(text);
        if (text != nullptr) SysFreeString(text);
        acc->Release();
    }
    std::printf("\n");
    std::fflush(stdout);
}

int Watch(int seconds) {
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &OnEvent, 0, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (hook == nullptr) return 1;
    std::printf("watching\n");
    std::fflush(stdout);
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    UnhookWinEvent(hook);
    return 0;
}

// One command but watch and serve: args[0] is the verb. Returns the exit status.
int Run(const std::vector<std::wstring>& args) {
    if (args.size() < 2) {
        std::fputs("usage: acc_client list|do|focus|location|navigate TITLE [NAME [DIR]] | watch SECONDS | serve\n", stderr);
        return 2;
    }
    const std::wstring& verb = args[0];
    HWND window = FindWindowW(nullptr, args[1].c_str());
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
        const std::wstring name = FocusName(acc);
        Print(name.empty() ? L"-" : name);
        std::fputs("\n", stdout);
    } else if (verb == L"navigate" && args.size() >= 4) {
        const std::wstring& dir = args[3];
        const struct {
            const wchar_t* name;
            LONG value;
        } dirs[] = {{L"up", NAVDIR_UP},     {L"down", NAVDIR_DOWN}, {L"left", NAVDIR_LEFT},
                    {L"right", NAVDIR_RIGHT}, {L"next", NAVDIR_NEXT}, {L"previous", NAVDIR_PREVIOUS}};
        LONG direction = 0;
        for (const auto& d : dirs)
            if (dir == d.name) direction = d.value;
        const LONG id = Find(acc, args[2]);
        if (id == 0 || direction == 0) {
            status = id == 0 ? 1 : 2;
        } else {
            VARIANT start, end;
            VariantInit(&start);
            VariantInit(&end);
            start.vt = VT_I4;
            start.lVal = id;
            if (acc->accNavigate(direction, start, &end) == S_OK && end.vt == VT_I4)
                Print(Name(acc, end.lVal));
            else
                std::fputs("-", stdout);
            std::fputs("\n", stdout);
        }
    } else if ((verb == L"do" || verb == L"location") && args.size() >= 3) {
        const LONG id = Find(acc, args[2]);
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
    return status;
}

std::wstring Wide(const std::string& bytes) {
    if (bytes.empty()) return L"";
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

int Serve() {
    std::string line;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, stdin) != nullptr) {
        line += chunk;
        if (line.back() != '\n' && !std::feof(stdin)) continue;  // a line longer than the chunk
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::vector<std::wstring> args;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            args.push_back(Wide(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        line.clear();
        const int status = args[0] == L"watch" || args[0] == L"serve" ? 2 : Run(args);
        std::printf("\x1e%d\n", status);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring verb = argc >= 2 ? argv[1] : L"";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status;
    if (verb == L"watch" && argc >= 3) {
        status = Watch(_wtoi(argv[2]));
    } else if (verb == L"serve") {
        status = Serve();
    } else {
        status = Run(std::vector<std::wstring>(argv + (argc >= 2 ? 1 : argc), argv + argc));
    }
    CoUninitialize();
    return status;
}
