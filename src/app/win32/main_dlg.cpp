#include "app/win32/main_dlg.h"

#include <dbt.h>
#include <shellapi.h>
#include <wtsapi32.h>

#include "base/program.h"
#include "app/win32/ports_win32.h"
#include "base/win32/resource.h"
#include "app/win32/startup_links.h"
#include "device/win32/device_environment_win32.h"
#include "app/win32/macro_window.h"
#include "ui/win32/function_menu_dlg.h"
#include "device/push.h"
#include "app/win32/main_access.h"
#include "app/win32/main_interaction.h"
#include "app/win32/app_profiles_win32.h"
#include "app/share/win32/share_win32.h"
#include "app/win32/language_win32.h"
#include "ui/win32/dpi.h"
#include "ui/win32/language_fonts.h"
#include "ui/win32/main_renderer.h"
#include "ui/win32/macro_page_controls.h"
#include "ui/frame.h"
#include "ui/skin/skin_reader.h"
#include "ui/skin/skin_scale.h"

namespace kdx::win {

KDX_BEGIN_MESSAGE_MAP(CKDX_LumoDlg, fw::CDialog)
    KDX_ON_WM_PAINT()
    KDX_ON_WM_ERASEBKGND()
    KDX_ON_WM_MOUSEMOVE()
    KDX_ON_WM_LBUTTONDOWN()
    KDX_ON_WM_LBUTTONUP()
    KDX_ON_WM_CLOSE()
    KDX_ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
    KDX_ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
    KDX_ON_COMMAND(ID_TRAY_SHOW_WINDOW, OnTrayShowWindow)
    KDX_ON_COMMAND(ID_TRAY_EXIT_DRIVER, OnTrayExitDriver)
    KDX_ON_MESSAGE(WM_POWERBROADCAST, OnPowerBroadcast)
    KDX_ON_MESSAGE(WM_QUERYDRAGICON, OnQueryDragIcon)
    KDX_ON_MESSAGE(WM_CTLCOLOREDIT, OnCtlColor)
    KDX_ON_MESSAGE(WM_CTLCOLORLISTBOX, OnCtlColor)
    KDX_ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColor)
    KDX_ON_MESSAGE(WM_DEVICECHANGE, OnDeviceChange)
    KDX_ON_MESSAGE(WM_LINK_BROKEN, OnLinkBroken)
    KDX_ON_MESSAGE(WM_FINISH_STARTUP, OnFinishStartup)
    KDX_ON_MESSAGE(WM_DRAWITEM, OnDrawItem)
    KDX_ON_MESSAGE(WM_MEASUREITEM, OnMeasureItem)
    KDX_ON_COMMAND_EX(IDC_MACRO_NAME_EDIT, OnCommand)
    KDX_ON_COMMAND_EX(IDC_MACRO_LIST, OnCommand)
    KDX_ON_COMMAND_EX(IDC_EVENT_LIST, OnCommand)
    KDX_ON_COMMAND_EX(IDC_REPEAT_COUNT_EDIT, OnCommand)
    KDX_ON_COMMAND_EX(ID_MODIFY_DELAY, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_DELETE_EVENT, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_FORWARD_LEFT_DOWN, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_FORWARD_LEFT_UP, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_FORWARD_RIGHT_DOWN, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_FORWARD_RIGHT_UP, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_FORWARD_MID_DOWN, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_FORWARD_MID_UP, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_BACKWARD_LEFT_DOWN, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_BACKWARD_LEFT_UP, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_BACKWARD_RIGHT_DOWN, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_BACKWARD_RIGHT_UP, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_BACKWARD_MID_DOWN, OnEventCommand)
    KDX_ON_COMMAND_EX(ID_BACKWARD_MID_UP, OnEventCommand)
    KDX_ON_MESSAGE(EDIT_FINISHED_NOTIFY, OnEditFinished)
    KDX_ON_MESSAGE(WM_POSTED_BOX, OnPostedBox)
    KDX_ON_MESSAGE(WM_SHOW_NOTICE, OnShowNotice)
    KDX_ON_MESSAGE(WM_RUN_STEPS, OnRunSteps)
    KDX_ON_MESSAGE(WM_DPI_CHANGED, OnDpiChanged)
    KDX_ON_MESSAGE(WM_DISPLAYCHANGE, OnSystemScale)
    KDX_ON_MESSAGE(WM_SETTINGCHANGE, OnSystemScale)
    KDX_ON_MESSAGE(WM_GETOBJECT, OnGetObject)
    KDX_ON_MESSAGE(WM_DESTROY, OnDestroy)
    KDX_ON_MESSAGE(WM_ACCESSIBLE_ACTION, OnAccessibleAction)
    KDX_ON_MESSAGE(WM_SESSION_CHANGE, OnSessionChange)
    KDX_ON_MESSAGE(WM_TIMER, OnTimer)
    KDX_ON_MESSAGE(WM_INPUT, OnInput)
    KDX_ON_MESSAGE(WM_TEST_REMOVE_KEYBOARD_HOOK, OnTestRemoveKeyboardHook)
    KDX_ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
    KDX_ON_MESSAGE(WM_SETFOCUS, OnSetFocus)
    KDX_ON_COMMAND_EX(ID_TRAY_LANGUAGE_AUTO, OnLanguageCommand)
    KDX_ON_COMMAND_EX(ID_TRAY_LANGUAGE_FIRST + 0, OnLanguageCommand)
    KDX_ON_COMMAND_EX(ID_TRAY_LANGUAGE_FIRST + 1, OnLanguageCommand)
    KDX_ON_COMMAND_EX(ID_TRAY_LANGUAGE_FIRST + 2, OnLanguageCommand)
    KDX_ON_COMMAND_EX(ID_TRAY_LANGUAGE_FIRST + 3, OnLanguageCommand)
    KDX_ON_COMMAND_EX(ID_TRAY_LANGUAGE_FIRST + 4, OnLanguageCommand)
    KDX_ON_COMMAND_EX(ID_TRAY_LANGUAGE_FIRST + 5, OnLanguageCommand)
    KDX_ON_COMMAND_EX(ID_TRAY_LANGUAGE_FIRST + 6, OnLanguageCommand)
    KDX_ON_COMMAND_EX(ID_TRAY_LANGUAGE_FIRST + 7, OnLanguageCommand)
    KDX_ON_COMMAND_EX(ID_TRAY_LANGUAGE_FIRST + 8, OnLanguageCommand)
KDX_END_MESSAGE_MAP()

namespace {

// The main window's own messages, each a number of its own: features that
// each took the next free number once both took WM_USER + 22, and the
// prompt's blink steps were read as a broken link.
constexpr UINT MAIN_WINDOW_MESSAGES[] = {
    WM_TRAY_NOTIFY,  EDIT_FINISHED_NOTIFY,  WM_POSTED_BOX,         WM_SHOW_NOTICE,
    WM_RUN_STEPS,    WM_LINK_BROKEN,        WM_ACCESSIBLE_ACTION,  WM_OPEN_SETTINGS_FILE,
    WM_TEST_REMOVE_KEYBOARD_HOOK,           WM_APP_PROFILE_MOUSE_DPI, WM_APP_PROFILE_MOUSE_PROFILE,
    WM_FINISH_STARTUP,
};
constexpr bool AllDifferent() {
    constexpr size_t n = sizeof MAIN_WINDOW_MESSAGES / sizeof MAIN_WINDOW_MESSAGES[0];
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (MAIN_WINDOW_MESSAGES[i] == MAIN_WINDOW_MESSAGES[j]) return false;
    return true;
}
static_assert(AllDifferent(), "every message of the main window has a number of its own");

NOTIFYICONDATAW TrayRecord(HWND hwnd, HICON icon, const wchar_t* tip) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = hwnd;
    nid.uID = TRAY_ICON_ID;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = WM_TRAY_NOTIFY;
    nid.hIcon = icon;
    lstrcpynW(nid.szTip, tip, ARRAYSIZE(nid.szTip));
    return nid;
}

constexpr int ABOUT_FONT_TENTHS = 80;

}  // namespace

CAboutDlg::CAboutDlg(const Language& language) : fw::CDialog(IDD_ABOUTBOX), m_language(language) {}

CAboutDlg::~CAboutDlg() {
    if (m_icon != nullptr) ::DestroyIcon(m_icon);
    if (m_font != nullptr) ::DeleteObject(m_font);
}

BOOL CAboutDlg::OnInitDialog() {
    fw::CDialog::OnInitDialog();
    const TextId title = TextId::AboutTitle;
    TranslateDialog(m_hWnd, m_language,
                    {{IDC_ABOUT_VERSION, TextId::AboutVersion}, {IDC_ABOUT_LINE, TextId::AboutLine}, {IDOK, TextId::Ok}},
                    &title);
    // A script the dialog's own font may not have: the language's face, at
    // the template's 8 points.
    m_font =
        CreateLanguageFont(m_language, LanguageFace::System, static_cast<int>(WindowDpi(m_hWnd)), ABOUT_FONT_TENTHS);
    if (m_font != nullptr)
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
            ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
    // The template's icon is loaded at the system's size; show the one of
    // this window's monitor.
    m_icon = LoadProgramIcon(IDI_KDX_LUMO, true, WindowDpi(m_hWnd));
    if (HWND picture = ::GetDlgItem(m_hWnd, IDC_STATIC); picture != nullptr && m_icon != nullptr)
        ::SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(m_icon), 0);
    return TRUE;
}

CKDX_LumoDlg::CKDX_LumoDlg(Program& program, Win32UiPort& ui, StartOptions options)
    : fw::CDialog(IDD_KDX_LUMO_DIALOG), m_program(program), m_ui(ui), m_options(options), m_presence(program) {
    // Started to the tray: the window is never shown until the user asks.
    StartHidden(options.tray);
    m_renderer = std::make_unique<MainRenderer>(program);
    DecodeSkinAhead();
    m_interaction = std::make_unique<MainInteraction>(program, *this);
    m_access = std::make_unique<MainAccess>(program, *m_interaction);
    m_languages = std::make_unique<LanguageMenu>(program);
}

CKDX_LumoDlg::~CKDX_LumoDlg() {
    if (m_icon != nullptr) ::DestroyIcon(m_icon);
    if (m_smallIcon != nullptr) ::DestroyIcon(m_smallIcon);
    if (m_trayIcon != nullptr) ::DestroyIcon(m_trayIcon);
    if (m_controlFont != nullptr) ::DeleteObject(m_controlFont);
    if (m_controlBrush != nullptr) ::DeleteObject(m_controlBrush);
}

BOOL CKDX_LumoDlg::OnInitDialog() {
    fw::CDialog::OnInitDialog();
    m_ui.SetMainWindow(m_hWnd);
    m_access->Attach(m_hWnd);
    // The mouse's plug and unplug notifications go to this window.
    if (DeviceEnvironment* devices = CurrentDeviceEnvironment()) devices->SetNotifyWindow(m_hWnd);
    m_program.hooks.refillMacroList = [this] { m_interaction->RefillMacroList(); };
    // Set before start-up starts the listener, which may call it.
    const HWND window = m_hWnd;
    m_program.hooks.linkBroken = [window] { ::PostMessageW(window, WM_LINK_BROKEN, 0, 0); };
    // The skin set, the window's size and the fonts follow the DPI of the
    // monitor the window opens on.
    m_program.skin.dpi = static_cast<int32_t>(WindowDpi(m_hWnd));
    // Before start-up starts the listener, whose notifications it takes.
    m_appProfiles = std::make_unique<AppProfilesWin32>(m_program);
    m_appProfiles->Attach(m_hWnd);
    m_share = std::make_unique<ShareWin32>(m_program);
    m_share->Attach(m_hWnd);
    // Before start-up starts the prompt's blink, which has nothing to blink at then.
    m_shown = !m_options.tray;
    m_program.page.windowHidden = m_shown ? 0 : 1;
    if (!RunStartupToWindow(m_program, *this, &m_pushAtStartup) || m_hWnd == nullptr) return TRUE;
    m_access->SetEventMenu(m_contextMenu.GetSafeHmenu());
    // An automatic switch waits for its settle time (a timer), so it still
    // comes after the first push.
    m_appProfiles->Start();
    // The icons and the mouse come once the dialog manager has shown the
    // window: a posted message comes before the first paint, which so shows
    // the connection as it is. Posted before a file to open is queued, so
    // that opening it still follows the first push.
    m_finishPending = true;
    ::PostMessageW(m_hWnd, WM_FINISH_STARTUP, 0, 0);
    m_share->Start(m_options.file);
    // Unlocking the session and switching back to it re-apply; locking lets
    // go of what shortcuts hold.
    m_sessionNotifications = ::WTSRegisterSessionNotification(m_hWnd, NOTIFY_FOR_THIS_SESSION) != FALSE;
    // Whatever shows or hides the window from now on (the dialog manager's
    // first show is the state above).
    m_followVisibility = true;
    // TRUE would have the dialog manager give the focus before it shows the
    // window, activating it while still hidden: the window would appear only
    // after the activation's round of messages. Shown first, it is activated
    // as it shows, as any window is. Started to the tray it is never shown.
    return m_options.tray ? TRUE : FALSE;
}

LRESULT CKDX_LumoDlg::OnFinishStartup(WPARAM, LPARAM) {
    if (!m_finishPending) return 0;
    m_finishPending = false;
    LoadIcons();
    LoadTrayIcon();
    FinishStartup(m_program, *this, m_pushAtStartup);
    m_connectionShown = m_program.device.devicePresent != 0;
    // Collections of the mouse were there but would not all open (another
    // program holds one, one was still starting): tried again as after an
    // arrival.
    if (m_program.device.devicePresent == 0 && m_program.device.mouseSeen != 0)
        OnSystemEvent(SystemEvent::MouseArrived);
    if (m_options.tray) AddTrayIcon();
    return 0;
}

// The window opens at the top left of the primary monitor: the skin set for
// that monitor's scale is the one start-up will read, and its mask and first
// pictures decode while the window is made and the tables are read. Should
// the window come to another scale, what was decoded is never used.
void CKDX_LumoDlg::DecodeSkinAhead() {
    // Started to the tray, nobody waits for the window, and decoding on a
    // thread of its own leaves the resident program about 1 MB larger.
    if (m_program.ports.files == nullptr || m_options.tray) return;
    const int32_t dpi =
        static_cast<int32_t>(MonitorDpi(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)));
    const std::wstring skinsDir = BuildPaths(m_program.paths.appDir).skinsDir;
    const SkinSetChoice set = ChooseInstalledSkinSet(*m_program.ports.files, skinsDir, dpi);
    m_renderer->DecodeAhead(SkinSetFolder(skinsDir, set.setPercent), set.num, set.den);
}

void CKDX_LumoDlg::LoadIcons() {
    const UINT dpi = static_cast<UINT>(m_program.skin.dpi);
    HICON big = LoadProgramIcon(IDI_KDX_LUMO, true, dpi);
    HICON small = LoadProgramIcon(IDI_KDX_LUMO, false, dpi);
    if (big == nullptr || small == nullptr) {
        if (big != nullptr) ::DestroyIcon(big);
        if (small != nullptr) ::DestroyIcon(small);
        return;
    }
    HICON oldBig = m_icon, oldSmall = m_smallIcon;
    m_icon = big;
    m_smallIcon = small;
    if (oldBig != nullptr) {
        // Already shown: the window takes the new ones.
        SetBigIcon();
        ::DestroyIcon(oldBig);
    }
    if (oldSmall != nullptr) ::DestroyIcon(oldSmall);
}

// The notification area draws its icons at the system's small-icon size,
// whatever monitor the window is on, and follows the system's scale.
void CKDX_LumoDlg::LoadTrayIcon() {
    const int size = NotificationIconSize(SystemScaleDpi());
    if (m_trayIcon != nullptr && size == m_traySize) return;
    HICON icon = LoadProgramIconAt(IDI_KDX_LUMO, size);
    if (icon == nullptr) return;
    HICON old = m_trayIcon;
    m_trayIcon = icon;
    m_traySize = size;
    if (old == nullptr) return;
    // Shown in the notification area or not: when it is not, nothing changes.
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = m_hWnd;
    nid.uID = TRAY_ICON_ID;
    nid.uFlags = NIF_ICON;
    nid.hIcon = m_trayIcon;
    ::Shell_NotifyIconW(NIM_MODIFY, &nid);
    ::DestroyIcon(old);
}

LRESULT CKDX_LumoDlg::OnSystemScale(WPARAM, LPARAM) {
    LoadTrayIcon();
    return Default();
}

LRESULT CKDX_LumoDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
    LoadTrayIcon();
    // A sender other than the system may pass anything: no DPI is no change,
    // and a scale beyond what any monitor has is taken as the nearest.
    if (LOWORD(dpi) == 0) return 0;
    const int32_t newDpi = ClampDpi(LOWORD(dpi));
    if (newDpi == m_program.skin.dpi) return 0;
    const int32_t oldDpi = m_program.skin.dpi;
    m_program.skin.dpi = newDpi;
    if (!LoadSkinTables(m_program)) {
        // The set for the new scale is unreadable: keep the old one.
        m_program.skin.dpi = oldDpi;
        LoadSkinTables(m_program);
    }
    ClearPopupImages();
    m_renderer->Reload(m_hWnd);
    // Placed where the system suggests; without a suggestion, resized in place.
    const RECT* r = reinterpret_cast<const RECT*>(suggested);
    ::SetWindowPos(m_hWnd, nullptr, r != nullptr ? r->left : 0, r != nullptr ? r->top : 0, m_program.skin.maskWidth,
                   m_program.skin.maskHeight, SWP_NOZORDER | SWP_NOACTIVATE | (r != nullptr ? 0 : SWP_NOMOVE));
    // An open function menu closes; an open warning follows.
    FunctionMenusFollowSkin(m_program, m_hWnd);
    // The controls keep their contents, selection and focus; their place,
    // line height and font change. The old font goes only once nothing
    // holds it any more (an in-place editor was given it).
    HFONT oldFont = m_controlFont;
    m_controlFont = nullptr;
    m_interaction->Controls().Place(m_program.skin);
    m_interaction->Controls().FollowScale(oldDpi, m_program.skin.dpi, ControlFont());
    if (oldFont != nullptr) ::DeleteObject(oldFont);
    LoadIcons();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

void CKDX_LumoDlg::AddAboutCommand() {
    wchar_t about[64] = {};
    if (::LoadStringW(::GetModuleHandleW(nullptr), IDS_ABOUTBOX, about, 64) > 0 && about[0] != L'\0') {
        HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
        ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
        // The resource's text says there is such a command; its words are the language's.
        ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, m_program.language.Text(TextId::AboutCommand).c_str());
    }
}

void CKDX_LumoDlg::SetBigIcon() {
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
}
void CKDX_LumoDlg::ShapeWindow() { m_renderer->ShapeWindow(m_hWnd); }
void CKDX_LumoDlg::LoadContextMenu() {
    if (!m_contextMenu.LoadMenu(IDR_MENU_CN)) return;
    m_contextMenu.MakeOwnerDrawn(m_contextMenu.GetSafeHmenu());
    TranslateMenu(m_contextMenu, *m_program.language.Get());
}

bool MakeTrayMenu(CKdxMenu& tray, LanguageMenu& languages, const Language& language) {
    if (!tray.LoadMenu(IDR_MENU_TRAY)) return false;
    ShareWin32::AddTrayCommands(tray.GetSubMenu(0));
    languages.Insert(tray.GetSubMenu(0));
    tray.MakeOwnerDrawn(tray.GetSafeHmenu());
    TranslateMenu(tray, language);
    return true;
}

void CKDX_LumoDlg::LoadTrayMenu() { MakeTrayMenu(m_trayMenu, *m_languages, *m_program.language.Get()); }

void CKDX_LumoDlg::ShowLanguage() {
    const std::shared_ptr<const Language> language = m_program.language.Get();
    TranslateMenu(m_contextMenu, *language);
    TranslateMenu(m_trayMenu, *language);
    ::ModifyMenuW(::GetSystemMenu(m_hWnd, FALSE), IDM_ABOUTBOX, MF_BYCOMMAND | MF_STRING, IDM_ABOUTBOX,
                  (*language)[TextId::AboutCommand].c_str());
    // The tip, where the icon is shown (the call fails without harm where not).
    NOTIFYICONDATAW nid = TrayRecord(m_hWnd, m_trayIcon, TrayTipText(m_connectionShown, *language).c_str());
    ::Shell_NotifyIconW(NIM_MODIFY, &nid);
    // An open function menu closes (its rows are the old words); an open
    // warning shows the new ones.
    FunctionMenusFollowSkin(m_program, m_hWnd);
    m_renderer->LanguageChanged();
    HFONT oldFont = m_controlFont;
    m_controlFont = nullptr;
    m_interaction->Controls().FollowScale(0, 0, ControlFont());
    if (oldFont != nullptr) ::DeleteObject(oldFont);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CKDX_LumoDlg::OnLanguageCommand(WPARAM wParam, LPARAM) {
    std::optional<std::wstring> tag;
    if (!LanguageMenu::ChoiceOf(LOWORD(wParam), &tag)) return 0;
    ChooseLanguage(m_program, tag);
    m_languages->Chosen(tag);
    ShowLanguage();
    return 0;
}

void CKDX_LumoDlg::OnClose() { RunCloseSequence(m_program, *this); }

BOOL CKDX_LumoDlg::PreTranslateMessage(MSG* msg) {
    if (m_program.editing.isRecording) {
        // A key the recorder refuses gets the ordinary processing at once;
        // one the witness judges is not processed at all.
        switch (RecordKeyPreFilter(m_program, m_hWnd, *msg)) {
            case KeyMessageResult::EndWithDefault: return FALSE;
            case KeyMessageResult::Swallow: return TRUE;
            case KeyMessageResult::Continue: break;
        }
    } else {
        EventMenuPreFilter(m_program, m_hWnd, *msg, m_contextMenu.GetSafeHmenu());
        // The keyboard's own keys (focus, clicks by key, menus); the rules
        // below still hold for every key it leaves alone.
        if (m_access->PreTranslateKey(*msg)) return TRUE;
    }
    // Enter and Escape would end the dialog; F10 would enter the system menu
    // mode. Only key messages are tested: a character or command whose
    // parameter happens to be 121 ('y') must still get through.
    const bool keyMessage = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP ||
                            msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSKEYUP;
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
    if (keyMessage && msg->wParam == VK_F10) return TRUE;
    return FALSE;
}

void CKDX_LumoDlg::OnPaint() {
    // A system that paints before the message loop runs still gets the
    // first frame with the connection as it is.
    if (m_finishPending) OnFinishStartup(0, 0);
    // A second-level choice asks the main window to close the first level.
    HandleCloseMenuRequest(m_program);
    m_renderer->Paint(m_hWnd);
    m_access->AfterPaint();
}

LRESULT CKDX_LumoDlg::OnGetObject(WPARAM wParam, LPARAM lParam) {
    const LRESULT answer = m_access->OnGetObject(wParam, lParam);
    return answer != 0 ? answer : Default();
}

LRESULT CKDX_LumoDlg::OnDestroy(WPARAM, LPARAM) {
    m_access->OnDestroy();
    if (m_sessionNotifications) ::WTSUnRegisterSessionNotification(m_hWnd);
    ::KillTimer(m_hWnd, REAPPLY_TIMER);
    ::KillTimer(m_hWnd, WITNESS_TIMER);
    return Default();
}

LRESULT CKDX_LumoDlg::OnAccessibleAction(WPARAM table, LPARAM index) {
    m_access->OnAccessibleAction(table, index);
    return 0;
}
LRESULT CKDX_LumoDlg::OnSetFocus(WPARAM, LPARAM) {
    // The dialog would hand the focus back to the control that had it last.
    return m_access->KeepFocusOnWindow() ? 0 : Default();
}
void CKDX_LumoDlg::OnMouseMove(UINT, POINT point) { m_interaction->OnMouseMove(point); }
void CKDX_LumoDlg::OnLButtonDown(UINT, POINT point) {
    m_interaction->OnLButtonDown(point);
    Default();
}
void CKDX_LumoDlg::OnLButtonUp(UINT, POINT point) {
    m_interaction->OnLButtonUp(point);
    Default();
}

HRGN CKDX_LumoDlg::RepaintRegion() const { return m_renderer->RepaintRegion(); }

void CKDX_LumoDlg::StartPromptBlink() { win::StartPromptBlink(m_program); }
void CKDX_LumoDlg::StartColorPreview() { StartColorPreviewThread(m_program); }
void CKDX_LumoDlg::OpenFunctionMenu(int slot) { kdx::win::OpenFunctionMenu(m_program, m_hWnd, slot); }
void CKDX_LumoDlg::DestroyFunctionMenu() { kdx::win::DestroyFunctionMenu(m_program); }
void CKDX_LumoDlg::ToggleRecording() {
    ToggleMacroRecording(m_program, m_hWnd);
    ArmWitnessTimer();
}

LRESULT CKDX_LumoDlg::OnInput(WPARAM, LPARAM input) {
    if (m_program.editing.isRecording) {
        OnRawKeyboardInput(m_program, input);
        ArmWitnessTimer();
    }
    return Default();
}

void CKDX_LumoDlg::ArmWitnessTimer() {
    const std::optional<uint32_t> due = m_program.editing.isRecording ? WitnessDueAt() : std::nullopt;
    if (!due) {
        ::KillTimer(m_hWnd, WITNESS_TIMER);
        return;
    }
    const int32_t wait = static_cast<int32_t>(*due - ::GetTickCount());
    ::SetTimer(m_hWnd, WITNESS_TIMER, wait > static_cast<int32_t>(USER_TIMER_MINIMUM) ? static_cast<UINT>(wait)
                                                                                      : USER_TIMER_MINIMUM,
               nullptr);
}

LRESULT CKDX_LumoDlg::OnTestRemoveKeyboardHook(WPARAM, LPARAM) {
    // Only where the end-to-end tests run it, with the simulated mouse.
    if (::GetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE", nullptr, 0) == 0) return 0;
    RemoveKeyboardHookForTests();
    return 1;
}

LRESULT CKDX_LumoDlg::OnEventCommand(WPARAM wParam, LPARAM) {
    OnEventMenuCommand(m_program, m_hWnd, LOWORD(wParam));
    return 0;
}

LRESULT CKDX_LumoDlg::OnEditFinished(WPARAM, LPARAM) { return OnEventEditFinished(m_program, m_hWnd); }


void CKDX_LumoDlg::AddTrayIcon() {
    m_connectionShown = m_program.device.devicePresent != 0;
    // Collections of the mouse were there but would not all open (another
    // program holds one, one was still starting): tried again as after an
    // arrival.
    if (m_program.device.devicePresent == 0 && m_program.device.mouseSeen != 0)
        OnSystemEvent(SystemEvent::MouseArrived);
    NOTIFYICONDATAW nid =
        TrayRecord(m_hWnd, m_trayIcon, TrayTipText(m_connectionShown, *m_program.language.Get()).c_str());
    ::Shell_NotifyIconW(NIM_ADD, &nid);
}

void CKDX_LumoDlg::ShowConnection() {
    const bool connected = m_program.device.devicePresent != 0;
    if (connected == m_connectionShown) return;
    m_connectionShown = connected;
    // Fails without harm when there is no icon.
    NOTIFYICONDATAW nid = TrayRecord(m_hWnd, m_trayIcon, TrayTipText(connected, *m_program.language.Get()).c_str());
    ::Shell_NotifyIconW(NIM_MODIFY, &nid);
}

void CKDX_LumoDlg::RemoveTrayIcon() {
    NOTIFYICONDATAW nid = TrayRecord(m_hWnd, m_trayIcon, L"KDX_Lumo");
    ::Shell_NotifyIconW(NIM_DELETE, &nid);
}

void CKDX_LumoDlg::HideToTray() {
    AddTrayIcon();
    ::ShowWindow(m_hWnd, SW_MINIMIZE);
    ::ShowWindow(m_hWnd, SW_HIDE);
}

LRESULT CKDX_LumoDlg::OnTrayNotify(WPARAM id, LPARAM mouseMessage) {
    if (id != TRAY_ICON_ID) return 1;
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        RemoveTrayIcon();
        ::ShowWindow(m_hWnd, SW_SHOW);
        ::ShowWindow(m_hWnd, SW_RESTORE);
    } else if (mouseMessage == WM_RBUTTONUP) {
        POINT cursor;
        ::GetCursorPos(&cursor);
        m_languages->Prepare(m_trayMenu);
        TrackNotificationMenu(m_hWnd, m_trayMenu.GetSubMenu(0), cursor);
    }
    return 0;
}

void CKDX_LumoDlg::OnTrayShowWindow() {
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::ShowWindow(m_hWnd, SW_RESTORE);
    RemoveTrayIcon();
}

void CKDX_LumoDlg::OnTrayExitDriver() { OnClose(); }

LRESULT CKDX_LumoDlg::OnSysCommand(WPARAM id, LPARAM) {
    switch (id & 0xFFF0) {
        case IDM_ABOUTBOX: {
            const std::shared_ptr<const Language> language = m_program.language.Get();
            CAboutDlg about(*language);
            about.DoModal(m_hWnd);
            return 0;
        }
        case SC_MINIMIZE:
            ::ShowWindow(m_hWnd, SW_MINIMIZE);
            return 0;
        default:
            return Default();
    }
}

LRESULT CKDX_LumoDlg::OnPowerBroadcast(WPARAM event, LPARAM) {
    OnSystemEvent(PowerBroadcastEvent(static_cast<uint32_t>(event)));
    return Default();
}

LRESULT CKDX_LumoDlg::OnSessionChange(WPARAM reason, LPARAM) {
    OnSystemEvent(SessionChangeEvent(static_cast<uint32_t>(reason)));
    return 0;
}

void CKDX_LumoDlg::OnSystemEvent(SystemEvent event) {
    if (event == SystemEvent::None) return;
    m_presence.OnEvent(event, m_program.ports.clock->NowMs());
    ShowConnection();
    ArmReapplyTimer();
}

void CKDX_LumoDlg::ArmReapplyTimer() {
    const std::optional<uint64_t> due = m_presence.NextDue();
    if (!due) {
        ::KillTimer(m_hWnd, REAPPLY_TIMER);
        return;
    }
    const uint64_t now = m_program.ports.clock->NowMs();
    const UINT wait = *due > now ? static_cast<UINT>(*due - now) : USER_TIMER_MINIMUM;
    ::SetTimer(m_hWnd, REAPPLY_TIMER, wait, nullptr);
}

LRESULT CKDX_LumoDlg::OnTimer(WPARAM id, LPARAM) {
    if (m_ui.OnStepTimer(id)) return 0;
    if (id == WITNESS_TIMER) {
        ::KillTimer(m_hWnd, WITNESS_TIMER);
        OnWitnessDue(m_program, m_hWnd);
        ArmWitnessTimer();
        return 0;
    }
    if (id != REAPPLY_TIMER) return Default();
    ::KillTimer(m_hWnd, REAPPLY_TIMER);
    m_presence.OnDue(m_program.ports.clock->NowMs());
    ShowConnection();
    ArmReapplyTimer();
    return 0;
}

LRESULT CKDX_LumoDlg::OnWindowPosChanged(WPARAM, LPARAM) {
    const LRESULT result = Default();
    FollowVisibility();
    return result;
}

void CKDX_LumoDlg::FollowVisibility() {
    if (!m_followVisibility) return;
    const bool shown = ::IsWindowVisible(m_hWnd) && !::IsIconic(m_hWnd);
    if (shown == m_shown) return;
    m_shown = shown;
    if (!shown) {
        // Decoded images, the back buffer and the page font come back with
        // the next paint.
        m_renderer->ReleaseWhileHidden();
        ClearPopupImages();
    }
    m_interaction->Run(DecideVisibility(m_program, shown));
}

LRESULT CKDX_LumoDlg::OnPostedBox(WPARAM, LPARAM) {
    m_ui.ShowPostedBoxes();
    return 0;
}

LRESULT CKDX_LumoDlg::OnRunSteps(WPARAM, LPARAM) {
    m_ui.RunPostedSteps();
    return 0;
}

LRESULT CKDX_LumoDlg::OnShowNotice(WPARAM, LPARAM) {
    while (const std::optional<std::wstring> text = m_ui.TakeNotice())
        if (m_appProfiles) m_appProfiles->ShowNotice(*text);
    return 0;
}

LRESULT CKDX_LumoDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_icon); }

HFONT CKDX_LumoDlg::ControlFont() {
    if (m_controlFont == nullptr)
        m_controlFont = CreateLanguageFont(*m_program.language.Get(), LanguageFace::Window, m_program.skin.dpi);
    return m_controlFont;
}

LRESULT CKDX_LumoDlg::OnCtlColor(WPARAM dcParam, LPARAM) {
    Default();
    HDC dc = reinterpret_cast<HDC>(dcParam);
    if (m_controlBrush == nullptr) m_controlBrush = ::CreateSolidBrush(RGB(0, 0, 0));
    ::SelectObject(dc, ControlFont());
    ::SetBkColor(dc, RGB(0, 0, 0));
    ::SetTextColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(m_controlBrush);
}

LRESULT CKDX_LumoDlg::OnDeviceChange(WPARAM event, LPARAM data) {
    // The mouse going keeps the program: it says so and waits for the mouse.
    OnSystemEvent(DeviceChangeMessageEvent(m_program, static_cast<UINT>(event), data));
    return 1;
}

LRESULT CKDX_LumoDlg::OnLinkBroken(WPARAM, LPARAM) {
    OnSystemEvent(SystemEvent::LinkBroken);
    return 0;
}

LRESULT CKDX_LumoDlg::OnCommand(WPARAM wParam, LPARAM) {
    m_interaction->OnControlCommand(LOWORD(wParam), HIWORD(wParam));
    return 0;
}

// Both menus draw alike: each item carries its own record.
LRESULT CKDX_LumoDlg::OnDrawItem(WPARAM, LPARAM item) {
    auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(item);
    if (draw->CtlType != ODT_MENU) return Default();
    m_trayMenu.DrawItem(draw);
    return TRUE;
}

LRESULT CKDX_LumoDlg::OnMeasureItem(WPARAM, LPARAM item) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(item);
    if (measure->CtlType != ODT_MENU) return Default();
    m_trayMenu.MeasureItem(measure);
    return TRUE;
}

}  // namespace kdx::win
