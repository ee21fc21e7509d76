#include "app/win32/macro_window.h"

#include <string>

#include "base/program.h"
#include "base/win32/resource.h"
#include "macro/event_editing.h"
#include "macro/recorder.h"
#include "macro/win32/keyboard_hook.h"
#include "macro/win32/raw_keyboard.h"
#include "ui/controls/win32/editable_list.h"

namespace kdx::win {
namespace {

std::wstring ListText(HWND list, int line) {
    const LRESULT n = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
    if (list == nullptr || n == LB_ERR || n < 0) return std::wstring();
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    const LRESULT got = ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

int Selected(HWND list) {
    if (list == nullptr) return -1;
    const LRESULT line = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    return line == LB_ERR ? -1 : static_cast<int>(line);
}

std::optional<std::wstring> BoxText(HWND box) {
    if (box == nullptr) return std::nullopt;
    const int length = ::GetWindowTextLengthW(box);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(box, text.data(), length + 1)));
    return text;
}

// The advanced page's child windows of the main window.
class PageControlsView : public MacroEditorView {
public:
    PageControlsView(HWND mainWindow, HMENU contextMenu = nullptr)
        : m_main(mainWindow),
          m_events(::GetDlgItem(mainWindow, IDC_EVENT_LIST)),
          m_macros(::GetDlgItem(mainWindow, IDC_MACRO_LIST)),
          m_repeat(::GetDlgItem(mainWindow, IDC_REPEAT_COUNT_EDIT)),
          m_fixedDelay(::GetDlgItem(mainWindow, IDC_FIXED_DELAY_EDIT)),
          m_variation(::GetDlgItem(mainWindow, IDC_VARIATION_EDIT)),
          m_menu(contextMenu) {}

    void AppendLine(const std::wstring& text) override {
        ::SendMessageW(m_events, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    int LineCount() override { return m_events ? static_cast<int>(::SendMessageW(m_events, LB_GETCOUNT, 0, 0)) : 0; }
    void Clear() override {
        for (int n = LineCount(); n > 0; --n) ::SendMessageW(m_events, LB_DELETESTRING, static_cast<WPARAM>(n - 1), 0);
    }
    void SelectLine(int line) override { ::SendMessageW(m_events, LB_SETCURSEL, static_cast<WPARAM>(line), 0); }
    void SetRepeatCountText(const std::wstring& text) override {
        if (m_repeat) ::SetWindowTextW(m_repeat, text.c_str());
    }
    void EnableRepeatCount(bool enabled) override {
        if (m_repeat) ::EnableWindow(m_repeat, enabled ? TRUE : FALSE);
    }
    std::optional<std::wstring> VariationText() override { return BoxText(m_variation); }
    void SetVariationText(const std::wstring& text) override {
        if (m_variation) ::SetWindowTextW(m_variation, text.c_str());
    }
    std::optional<std::wstring> FixedDelayText() override { return BoxText(m_fixedDelay); }
    void SetFixedDelayText(const std::wstring& text) override {
        if (m_fixedDelay) ::SetWindowTextW(m_fixedDelay, text.c_str());
    }

    int MacroLineCount() override { return m_macros ? static_cast<int>(::SendMessageW(m_macros, LB_GETCOUNT, 0, 0)) : 0; }
    int SelectedMacroLine() override { return Selected(m_macros); }
    std::wstring MacroLineText(int line) override { return ListText(m_macros, line); }

    int SelectedLine() override { return Selected(m_events); }
    std::wstring LineText(int line) override { return ListText(m_events, line); }
    void FocusEventList() override {
        if (m_events) ::SetFocus(m_events);
    }
    void BeginLineEdit() override { ::SendMessageW(m_events, WM_CHAR, BEGIN_EDIT_CHAR, 0); }

    Rect ListScreenRect() override {
        RECT r{};
        if (m_events) {
            ::GetClientRect(m_events, &r);
            ::MapWindowPoints(m_events, nullptr, reinterpret_cast<POINT*>(&r), 2);
        }
        return Rect{r.left, r.top, r.right, r.bottom};
    }
    int TopIndex() override { return m_events ? static_cast<int>(::SendMessageW(m_events, LB_GETTOPINDEX, 0, 0)) : 0; }
    int ItemHeight() override {
        const LRESULT h = m_events ? ::SendMessageW(m_events, LB_GETITEMHEIGHT, 0, 0) : 0;
        return h == LB_ERR ? 0 : static_cast<int>(h);
    }
    void CursorPos(int32_t& x, int32_t& y) override {
        POINT p{};
        ::GetCursorPos(&p);
        x = p.x;
        y = p.y;
    }
    Rect LineScreenRect(int line) override {
        RECT r{};
        const WPARAM at = static_cast<WPARAM>(line);
        if (m_events && ::SendMessageW(m_events, LB_GETITEMRECT, at, reinterpret_cast<LPARAM>(&r)) != LB_ERR)
            ::MapWindowPoints(m_events, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return Rect{r.left, r.top, r.right, r.bottom};
    }
    void TrackContextMenu(int32_t x, int32_t y) override {
        HMENU popup = m_menu ? ::GetSubMenu(m_menu, 0) : nullptr;
        // The chosen command is posted to the main window and arrives after
        // the right-click has fixed the macro and event it acts on.
        if (popup) ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, x, y, 0, m_main, nullptr);
    }

private:
    HWND m_main;
    HWND m_events;
    HWND m_macros;
    HWND m_repeat;
    HWND m_fixedDelay;
    HWND m_variation;
    HMENU m_menu;
};

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// The recorder's witness and the raw input it watches with: one of each for
// the process, like the hook.
Win32RawKeyboard& RawKeyboard() {
    static Win32RawKeyboard raw;
    return raw;
}

HookWatch& Watch() {
    static HookWatch watch = [] {
        HookWatch w;
        w.raw = &RawKeyboard();
        return w;
    }();
    return watch;
}

}  // namespace

KeyMessageResult RecordKeyPreFilter(Program& program, HWND mainWindow, const MSG& msg) {
    if (!IsKeyMessage(msg.message)) return KeyMessageResult::Continue;
    PageControlsView view(mainWindow);
    // The hook posts with lParam 0; a key message from the keyboard itself
    // always has a repeat count in it.
    return RecordWindowKey(program, view, &Watch(), msg.message, static_cast<uint32_t>(msg.wParam), msg.lParam == 0);
}

void OnRawKeyboardInput(Program& program, LPARAM input) {
    if (const std::optional<WitnessKey> key = ReadRawKey(input, static_cast<DWORD>(::GetMessageTime())))
        RawKeySeen(program, Watch(), *key, ::GetTickCount());
}

std::optional<uint32_t> WitnessDueAt() { return Watch().witness.NextDue(); }

void OnWitnessDue(Program& program, HWND mainWindow) {
    PageControlsView view(mainWindow);
    WitnessDue(program, view, Win32KeyboardHook::Instance(), Watch(), ::GetTickCount());
}

void RemoveKeyboardHookForTests() { Win32KeyboardHook::Instance().RemoveBehindTheProgramsBack(); }

void EventMenuPreFilter(Program& program, HWND mainWindow, const MSG& msg, HMENU contextMenu) {
    if (msg.message != WM_RBUTTONUP) return;
    if (msg.hwnd != mainWindow && !::IsChild(mainWindow, msg.hwnd)) return;
    PageControlsView view(mainWindow, contextMenu);
    OpenEventMenu(program, view);
}

void RunEventListKey(Program& program, HWND mainWindow, ListCommand command, HMENU contextMenu) {
    PageControlsView view(mainWindow, contextMenu);
    switch (command) {
        case ListCommand::EventMenu: OpenEventMenuAtSelection(program, view); break;
        case ListCommand::EditDelay: EditSelectedDelay(program, view); break;
        case ListCommand::DeleteEvent: DeleteSelectedEvent(program, view); break;
        default: break;
    }
}

void ToggleMacroRecording(Program& program, HWND mainWindow) {
    PageControlsView view(mainWindow);
    RawKeyboard().SetWindow(mainWindow);
    Win32KeyboardHook::Instance().Watch(&Watch().witness);
    ToggleRecording(program, view, Win32KeyboardHook::Instance(), &Watch(), ::GetTickCount());
}

bool OnEventMenuCommand(Program& program, HWND mainWindow, UINT command) {
    if (!IsEventMenuCommand(static_cast<int>(command))) return false;
    PageControlsView view(mainWindow);
    RunEventMenuCommand(program, view, static_cast<int>(command));
    return true;
}

LRESULT OnEventEditFinished(Program& program, HWND mainWindow) {
    PageControlsView view(mainWindow);
    CommitDelayEdit(program, view);
    return 0;
}

}  // namespace kdx::win
