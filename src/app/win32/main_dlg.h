// The main window: a modal dialog that lives for the whole run. It owns the
// start-up order, the close sequence, the tray icon and the window commands;
// painting and pointer input are handed to the renderer and the interaction.
#pragma once

#include <windows.h>

#include <memory>

#include "app/startup.h"
#include "base/language.h"
#include "app/win32/main_window_services.h"
#include "device/presence.h"
#include "framework/win32/controls.h"
#include "framework/win32/dialog.h"
#include "ui/controls/win32/kdx_menu.h"

namespace kdx {
struct Program;
}

namespace kdx::win {

class MainRenderer;
class MainInteraction;
class AppProfilesWin32;
class ShareWin32;
class MainAccess;
class Win32UiPort;

constexpr UINT WM_TRAY_NOTIFY = WM_USER + 1;
// The window's monitor changed its scale, or the window moved to a monitor
// of another scale (named here for headers that lack it).
constexpr UINT WM_DPI_CHANGED = 0x02E0;
constexpr UINT TRAY_ICON_ID = 153;
// The re-apply's settle and retry delays (one-shot, re-armed as the schedule says).
constexpr UINT_PTR REAPPLY_TIMER = 0x5241;
// The recorder's witness judges the raw keys it waits on (one-shot).
constexpr UINT_PTR WITNESS_TIMER = 0x5257;
// The end-to-end tests remove the recorder's hook as Windows does when it
// times out (honoured only with the simulated mouse).
constexpr UINT WM_TEST_REMOVE_KEYBOARD_HOOK = WM_APP + 0x350;
// The session-change notification (named here for headers that lack it).
constexpr UINT WM_SESSION_CHANGE = 0x02B1;
// The event list tells its parent that in-place editing has ended.
constexpr UINT EDIT_FINISHED_NOTIFY = WM_USER + 10;
// The mouse's link failed while the mouse is there (UiHooks::linkBroken,
// posted from whichever thread saw it).
constexpr UINT WM_LINK_BROKEN = WM_USER + 23;
// The rest of start-up (FinishStartup), posted by OnInitDialog so that it
// comes once the window is shown and before its first paint.
constexpr UINT WM_FINISH_STARTUP = WM_APP + 0x360;

class LanguageMenu;

// The tray icon's menu: the resource's items, the commands of backups and the
// Language submenu before Exit Driver, owner-drawn and in `language`.
bool MakeTrayMenu(CKdxMenu& tray, LanguageMenu& languages, const Language& language);

class CKDX_LumoDlg : public fw::CDialog, public MainWindowServices, public MainWindowSteps {
public:
    CKDX_LumoDlg(Program& program, Win32UiPort& ui, StartOptions options = {});
    ~CKDX_LumoDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Enter and Escape never end the main window.
    void OnOK() override {}
    void OnCancel() override {}

    // The close sequence: Alt releases, tray icon deleted, release report,
    // window destroyed.
    void OnClose();

    // MainWindowServices
    HWND Window() const override { return m_hWnd; }
    void HideToTray() override;
    void OpenFunctionMenu(int slot) override;
    void DestroyFunctionMenu() override;
    void ToggleRecording() override;
    void StartPromptBlink() override;
    void StartColorPreview() override;
    HRGN RepaintRegion() const override;

    // MainWindowSteps
    void AddAboutCommand() override;
    void SetBigIcon() override;
    void SetTitle(const std::wstring& title) override { SetWindowText(title); }
    void ShapeWindow() override;
    void LoadContextMenu() override;
    void LoadTrayMenu() override;
    void RemoveTrayIcon() override;
    void DestroyWindow() override { fw::CDialog::DestroyWindow(); }

private:
    void DecodeSkinAhead();
    void OnPaint();
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    LRESULT OnSysCommand(WPARAM id, LPARAM lParam);
    LRESULT OnTrayNotify(WPARAM id, LPARAM mouseMessage);
    void OnTrayShowWindow();
    void OnTrayExitDriver();
    LRESULT OnPowerBroadcast(WPARAM event, LPARAM data);
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    LRESULT OnPostedBox(WPARAM, LPARAM);
    LRESULT OnShowNotice(WPARAM, LPARAM);
    LRESULT OnRunSteps(WPARAM, LPARAM);
    LRESULT OnCtlColor(WPARAM dc, LPARAM control);
    LRESULT OnDeviceChange(WPARAM event, LPARAM data);
    LRESULT OnLinkBroken(WPARAM, LPARAM);
    LRESULT OnFinishStartup(WPARAM, LPARAM);
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnEventCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnEditFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawItem(WPARAM, LPARAM item);
    LRESULT OnMeasureItem(WPARAM, LPARAM item);
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnAccessibleAction(WPARAM table, LPARAM index);
    LRESULT OnSetFocus(WPARAM, LPARAM);
    LRESULT OnSessionChange(WPARAM reason, LPARAM session);
    LRESULT OnTimer(WPARAM id, LPARAM);
    LRESULT OnInput(WPARAM, LPARAM input);
    LRESULT OnTestRemoveKeyboardHook(WPARAM, LPARAM);
    void ArmWitnessTimer();
    LRESULT OnWindowPosChanged(WPARAM, LPARAM);
    LRESULT OnLanguageCommand(WPARAM wParam, LPARAM);

    // Everything the window shows in words, in the language in use: after
    // start-up's menus are loaded, and after the user chose another.
    void ShowLanguage();

    // A notification of the system, carried out, then the tray tip and the
    // re-apply timer brought up to date.
    void OnSystemEvent(SystemEvent event);
    void ArmReapplyTimer();
    // The tray tip follows the mouse's presence (the status line repaints by itself).
    void ShowConnection();
    // Hidden (to the tray, minimised, started so) or shown again: what the
    // window holds for drawing goes while it is out of sight.
    void FollowVisibility();

    void AddTrayIcon();
    LRESULT OnDpiChanged(WPARAM dpi, LPARAM suggested);
    // The system's scale may have changed (display or settings change).
    LRESULT OnSystemScale(WPARAM, LPARAM);
    // The notification area's icon at the system's scale; shown already, it
    // is replaced there.
    void LoadTrayIcon();
    // The advanced page's controls draw in it: "宋体" at 10 points at the
    // skin tables' DPI, made on first use.
    HFONT ControlFont();
    // The window and drag icons at the sizes of the skin tables' DPI.
    void LoadIcons();

    Program& m_program;
    Win32UiPort& m_ui;
    StartOptions m_options;
    MousePresence m_presence;
    bool m_connectionShown = true;   // what the tray tip says
    bool m_followVisibility = false;  // from the end of start-up on
    bool m_shown = true;             // visible and not minimised, as last followed
    bool m_sessionNotifications = false;
    bool m_pushAtStartup = false;    // config.ini could be read: the first push is made
    bool m_finishPending = false;    // the rest of start-up is still to come
    HICON m_icon = nullptr;
    HICON m_smallIcon = nullptr;
    HICON m_trayIcon = nullptr;  // at the system's small-icon size
    int m_traySize = 0;
    HFONT m_controlFont = nullptr;
    HBRUSH m_controlBrush = nullptr;
    std::unique_ptr<MainRenderer> m_renderer;
    std::unique_ptr<MainInteraction> m_interaction;
    std::unique_ptr<AppProfilesWin32> m_appProfiles;
    std::unique_ptr<ShareWin32> m_share;
    std::unique_ptr<MainAccess> m_access;
    std::unique_ptr<LanguageMenu> m_languages;
    CKdxMenu m_contextMenu;
    CKdxMenu m_trayMenu;

    KDX_DECLARE_MESSAGE_MAP()
};

class CAboutDlg : public fw::CDialog {
public:
    explicit CAboutDlg(const Language& language);
    ~CAboutDlg() override;
    BOOL OnInitDialog() override;

private:
    const Language& m_language;
    HICON m_icon = nullptr;
    HFONT m_font = nullptr;
};

}  // namespace kdx::win
