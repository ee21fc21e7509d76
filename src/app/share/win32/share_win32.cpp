/*
 * Turns window messages into calls of the share commands, one at a time. Paths arrive by command
 * line, by a drop or by WM_COPYDATA from a second start; Queue stores each and posts
 * WM_OPEN_SETTINGS_FILE, and OpenQueued later takes them out in order. m_busy is held through each
 * command and each open, because HandleMain can be entered again while a question is up. Attach
 * has to come before Start, as Queue posts to the window that Attach stores.
 */
#include "app/share/win32/share_win32.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "app/share/handover.h"
#include "app/share/share_commands.h"
#include "app/win32/language_win32.h"
#include "base/program.h"

namespace kdx::win {

namespace {

constexpr UINT_PTR SUBCLASS_ID = 0x5348;
// How long a second start looks for the window of a program still starting.
constexpr int HANDOVER_TRIES = 50;
constexpr DWORD HANDOVER_PAUSE_MS = 100;
constexpr UINT HANDOVER_TIMEOUT_MS = 5000;

std::wstring FullPathOf(const std::wstring& file) {
    std::vector<wchar_t> full(HANDOVER_MAX_UNITS + 1);
    // On success the result is the length without the null; when the buffer is too small it is the
    // size needed, and on failure 0. Hence both tests on n, with the name given back as it came if
    // either fails.
    const DWORD n = ::GetFullPathNameW(file.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    return n > 0 && n < full.size() ? std::wstring(full.data(), n) : file;
}

}  // namespace

ShareWin32::ShareWin32(Program& program) : m_program(program) {}

ShareWin32::~ShareWin32() {
    // The subclass holds a bare pointer to this object, so it has to go before the object does.
    // m_main is null if Attach was never called.
    if (m_main != nullptr) ::RemoveWindowSubclass(m_main, MainSubclass, SUBCLASS_ID);
}

void ShareWin32::Attach(HWND mainWindow) {
    m_main = mainWindow;
    ::SetWindowSubclass(m_main, MainSubclass, SUBCLASS_ID, reinterpret_cast<DWORD_PTR>(this));
    ::DragAcceptFiles(m_main, TRUE);
    // Made with the English texts, as every menu item is (TranslateMenu
    // knows them by these); each show puts the language in use on them.
    m_pageMenu.BuildPopup(
        {{ID_SHARE_BACK_UP, EnglishText(TextId::ShareBackUp)}, {ID_SHARE_RESTORE, EnglishText(TextId::ShareRestore)}});
}

void ShareWin32::Start(const std::wstring& file) {
    if (!file.empty()) Queue(file);
}

void ShareWin32::AddTrayCommands(HMENU trayPopup) {
    if (trayPopup == nullptr) return;
    const int last = ::GetMenuItemCount(trayPopup) - 1;
    if (last < 0) return;
    // With five items, last is 4: back up goes in at 4, restore at 5, and the old last item moves
    // to 6.
    const UINT at = static_cast<UINT>(last);
    ::InsertMenuW(trayPopup, at, MF_BYPOSITION | MF_STRING, ID_SHARE_BACK_UP, EnglishText(TextId::ShareBackUp));
    ::InsertMenuW(trayPopup, at + 1, MF_BYPOSITION | MF_STRING, ID_SHARE_RESTORE, EnglishText(TextId::ShareRestore));
}

bool ShareWin32::HandOver(const std::wstring& file) {
    // Made absolute in this process, since a relative name counts from its current folder, which
    // the running program need not share.
    const std::vector<uint16_t> units = HandoverUnits(FullPathOf(file));
    // The pauses add up to 50 x 100 ms = 5 s; a window that is found but slow to answer adds its
    // send timeout to that.
    for (int i = 0; i < HANDOVER_TRIES; ++i) {
        if (HWND running = ::FindWindowW(nullptr, PRODUCT_NAME.c_str())) {
            // The running program may bring its question to the front.
            DWORD processId = 0;
            ::GetWindowThreadProcessId(running, &processId);
            ::AllowSetForegroundWindow(processId);
            COPYDATASTRUCT data{};
            data.dwData = HANDOVER_TAG;
            data.cbData = static_cast<DWORD>(units.size() * sizeof(uint16_t));
            data.lpData = const_cast<uint16_t*>(units.data());
            DWORD_PTR taken = 0;
            // A nonzero return only says that the window answered. HandleMain answers TRUE once
            // the path is queued, so any other answer leads to another try.
            if (::SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                                      HANDOVER_TIMEOUT_MS, &taken) != 0 &&
                taken == TRUE)
                return true;
        }
        ::Sleep(HANDOVER_PAUSE_MS);
    }
    return false;
}

void ShareWin32::Queue(const std::wstring& file) {
    m_files.push_back(file);
    ::PostMessageW(m_main, WM_OPEN_SETTINGS_FILE, 0, 0);
}

void ShareWin32::OpenQueued() {
    // The file stays in m_files: the loop already running, or the OpenQueued call that follows a
    // menu command, gets to it.
    if (m_busy) return;
    m_busy = true;
    while (!m_files.empty()) {
        const std::wstring file = m_files.front();
        m_files.pop_front();
        OpenSettingsFile(m_program, file, false);
    }
    m_busy = false;
}

void ShareWin32::ShowPageMenu(LPARAM at) {
    // Screen coordinates are signed: left of the primary monitor a low word of 0xFF38 means -200,
    // not 65336.
    POINT p{static_cast<SHORT>(LOWORD(at)), static_cast<SHORT>(HIWORD(at))};
    // From the keyboard (the menu key): under the pointer.
    if (at == -1) ::GetCursorPos(&p);
    TranslateMenu(m_pageMenu, *m_program.language.Get());
    TrackNotificationMenu(m_main, m_pageMenu.GetSafeHmenu(), p);
}

bool ShareWin32::HandleMain(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // Data with another tag is not ours and goes on down the subclass chain.
            if (data == nullptr || data->dwData != HANDOVER_TAG) return false;
            const std::optional<std::wstring> path = PathFromHandover(data->lpData, data->cbData);
            if (path) Queue(*path);
            result = path ? TRUE : FALSE;
            return true;
        }
        case WM_DROPFILES: {
            HDROP drop = reinterpret_cast<HDROP>(wParam);
            // The first file; a drop of several opens that one.
            const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
            // DragQueryFileW counts without the null but writes one, so the buffer has one unit
            // more until the resize.
            std::wstring file(length + 1, L'\0');
            if (length > 0 && ::DragQueryFileW(drop, 0, &file[0], length + 1) == length) {
                file.resize(length);
                Queue(file);
            }
            ::DragFinish(drop);
            result = 0;
            return true;
        }
        case WM_OPEN_SETTINGS_FILE:
            OpenQueued();
            result = 0;
            return true;
        case WM_CONTEXTMENU:
            if (m_program.page.page != PAGE_MAIN || reinterpret_cast<HWND>(wParam) != m_main) return false;
            ShowPageMenu(lParam);
            result = 0;
            return true;
        case WM_COMMAND:
            // A menu choice has 0 in the high word; control notifications with another code pass
            // through.
            if (HIWORD(wParam) != 0 || (LOWORD(wParam) != ID_SHARE_BACK_UP && LOWORD(wParam) != ID_SHARE_RESTORE))
                return false;
            result = 0;
            // Taken but dropped: unlike files, commands are not queued behind the open question.
            if (m_busy) return true;
            m_busy = true;
            if (LOWORD(wParam) == ID_SHARE_BACK_UP)
                BackUpSettings(m_program);
            else
                RestoreSettings(m_program);
            m_busy = false;
            OpenQueued();  // what was handed over meanwhile
            return true;
        default: return false;
    }
}

LRESULT CALLBACK ShareWin32::MainSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR selfData) {
    auto* self = reinterpret_cast<ShareWin32*>(selfData);
    LRESULT result = 0;
    if (self->HandleMain(message, wParam, lParam, result)) return result;
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace kdx::win
