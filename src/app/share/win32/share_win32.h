// Shared profiles and backups on Windows: the commands in the tray menu and
// in the main page's menu (a right-click on the main page), files dropped on
// the window, and files handed over by a second start (a double-click on a
// .kdxprofile or .kdxbackup file while the program runs). Each only turns
// the message into a call of the core (app/share/share_commands.h), which
// asks the user and does the rest.
#pragma once

#include <windows.h>

#include <deque>
#include <string>

#include "ui/controls/win32/kdx_menu.h"

namespace kdx {
struct Program;
}

namespace kdx::win {

constexpr UINT ID_SHARE_BACK_UP = 32860;
constexpr UINT ID_SHARE_RESTORE = 32861;
// A file to open, queued and posted to the window itself: the question it
// asks comes once the message that brought the file has been answered.
constexpr UINT WM_OPEN_SETTINGS_FILE = WM_APP + 0x340;

class ShareWin32 {
public:
    explicit ShareWin32(Program& program);
    ~ShareWin32();
    ShareWin32(const ShareWin32&) = delete;
    ShareWin32& operator=(const ShareWin32&) = delete;

    // Hooks the main window's messages and accepts dropped files.
    void Attach(HWND mainWindow);
    // Once start-up is done: the file of the command line, if any, is opened.
    void Start(const std::wstring& file);

    // Adds "Back up settings..." and "Restore settings..." before the last
    // item (Exit Driver) of the tray menu, with their English texts; call it
    // before the menu is made owner-drawn and translated.
    static void AddTrayCommands(HMENU trayPopup);

    // From a second start: hands the file to the running program's window,
    // waiting a few seconds for that window while the program is starting.
    // False when no running window took it.
    static bool HandOver(const std::wstring& file);

private:
    static LRESULT CALLBACK MainSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    bool HandleMain(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void Queue(const std::wstring& file);
    void OpenQueued();
    void ShowPageMenu(LPARAM at);

    Program& m_program;
    HWND m_main = nullptr;
    std::deque<std::wstring> m_files;
    // A file or command is being carried out (its question is up): what
    // comes meanwhile waits for it, as the user answers one at a time.
    bool m_busy = false;
    CKdxMenu m_pageMenu;
};

}  // namespace kdx::win
