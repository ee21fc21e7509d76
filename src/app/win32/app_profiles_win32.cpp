#include "app/win32/app_profiles_win32.h"

#include <commctrl.h>

#include "app/win32/app_profiles_dlg.h"
#include "base/program.h"
#include "base/win32/resource.h"
#include "base/save_failure.h"
#include "config/app_rules.h"
#include "config/profile_transaction.h"
#include "ui/osd.h"
#include "ui/win32/language_fonts.h"

namespace kdx::win {

namespace {

// The WinEvent procedure has no context argument; there is one main window.
AppProfilesWin32* g_instance = nullptr;
constexpr UINT_PTR SUBCLASS_ID = 0x4150;

bool IsOwnProcess(DWORD processId) { return processId == ::GetCurrentProcessId(); }

}  // namespace

AppProfilesWin32::AppProfilesWin32(Program& program) : m_program(program) {}

AppProfilesWin32::~AppProfilesWin32() {
    Observe(false);
    if (m_main != nullptr) ::RemoveWindowSubclass(m_main, MainSubclass, SUBCLASS_ID);
    if (g_instance == this) g_instance = nullptr;
}

uint64_t AppProfilesWin32::Now() const { return ::GetTickCount64(); }

std::wstring AppProfilesWin32::ExecutableOf(HWND window, DWORD* processId) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (processId) *processId = pid;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return std::wstring();
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    const BOOL ok = ::QueryFullProcessImageNameW(process, 0, &path[0], &length);
    ::CloseHandle(process);
    if (!ok) return std::wstring();
    path.resize(length);
    return path;
}

void AppProfilesWin32::Attach(HWND mainWindow) {
    m_main = mainWindow;
    g_instance = this;
    ::SetWindowSubclass(m_main, MainSubclass, SUBCLASS_ID, reinterpret_cast<DWORD_PTR>(this));
    // The listener's thread only posts; everything else happens here.
    HWND main = m_main;
    m_program.hooks.dpiChangedByMouse = [main](int code) {
        ::PostMessageW(main, WM_APP_PROFILE_MOUSE_DPI, static_cast<WPARAM>(code), 0);
    };
    m_program.hooks.profileChangedByMouse = [main](int profile) {
        ::PostMessageW(main, WM_APP_PROFILE_MOUSE_PROFILE, static_cast<WPARAM>(profile), 0);
    };
    m_program.hooks.profileChosen = [this](int) { m_decider.OnUserChoice(); };
    // A restore wrote other rules: they take effect at once.
    m_program.hooks.appProfilesReplaced = [this] {
        ApplySettings(LoadAppProfiles(*m_program.ports.files, m_program.paths.configPath));
    };
}

void AppProfilesWin32::Start() {
    m_mainShown = ::IsWindowVisible(m_main) && !::IsIconic(m_main);
    m_decider.OnMainWindowShown(Now(), m_mainShown);
    ApplySettings(LoadAppProfiles(*m_program.ports.files, m_program.paths.configPath));
}

void AppProfilesWin32::ApplySettings(const AppProfileSettings& settings) {
    m_decider.SetSettings(settings);
    Observe(settings.enabled);
    if (settings.enabled) {
        HWND front = ::GetForegroundWindow();
        if (front != nullptr) Foreground(front);
        m_decider.Reconsider(Now());
    }
    ArmTimer();
}

void AppProfilesWin32::Observe(bool on) {
    if (on && m_hook == nullptr) {
        m_hook = ::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnWinEvent, 0, 0,
                                   WINEVENT_OUTOFCONTEXT);
    } else if (!on && m_hook != nullptr) {
        ::UnhookWinEvent(m_hook);
        m_hook = nullptr;
    }
}

void CALLBACK AppProfilesWin32::OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG, LONG, DWORD, DWORD) {
    if (event != EVENT_SYSTEM_FOREGROUND || hwnd == nullptr || g_instance == nullptr) return;
    g_instance->Foreground(hwnd);
    g_instance->ArmTimer();
}

void AppProfilesWin32::Foreground(HWND window) {
    DWORD pid = 0;
    const std::wstring path = ExecutableOf(window, &pid);
    m_decider.OnForeground(Now(), path, IsOwnProcess(pid), pid);
}

void AppProfilesWin32::ArmTimer() {
    const std::optional<uint64_t> due = m_decider.NextDue();
    if (!due) {
        ::KillTimer(m_main, APP_PROFILE_TIMER);
        return;
    }
    const uint64_t now = Now();
    const UINT wait = *due > now ? static_cast<UINT>(*due - now) : USER_TIMER_MINIMUM;
    ::SetTimer(m_main, APP_PROFILE_TIMER, wait, nullptr);
}

void AppProfilesWin32::OnTimer() {
    ::KillTimer(m_main, APP_PROFILE_TIMER);
    if (const std::optional<AutoSwitch> s = RunDueSwitch(m_decider, m_program, Now()))
        ShowOsd(OsdProfileText(s->profile, s->program, *m_program.language.Get()));
    ArmTimer();
}

void AppProfilesWin32::MainShownChanged() {
    const bool shown = ::IsWindowVisible(m_main) && !::IsIconic(m_main);
    if (shown == m_mainShown) return;
    m_mainShown = shown;
    const uint64_t now = Now();
    m_decider.OnMainWindowShown(now, shown);
    if (!shown && m_hook != nullptr) {
        // Whatever the system activates next is the application in front.
        HWND front = ::GetForegroundWindow();
        if (front != nullptr && front != m_main) Foreground(front);
    }
    ArmTimer();
}

void AppProfilesWin32::ShowOsd(const std::wstring& text) {
    if (ReadOsdEnabled(*m_program.ports.files, m_program.paths.configPath))
        m_osd.Show(text, FaceOf(*m_program.language.Get(), LanguageFace::Window));
}

void AppProfilesWin32::Save(const AppProfileSettings& settings) {
    ProfileFilePort& files = *m_program.ports.files;
    const std::wstring& config = m_program.paths.configPath;
    ProfileTransaction save(files, config);
    // The old rules' keys must be known to be cleared: a file that cannot be
    // read is told and left alone.
    if (!AddAppProfiles(save, files, config, settings)) {
        NotifyReadFailed(m_program, config);
        return;
    }
    // Sealed here, written by the saver thread, which tells a refusal.
    SubmitSave(m_program, std::move(save));
}

void AppProfilesWin32::ToggleAutomatic() {
    // The rules in use, whatever the file holds: a save refused earlier must
    // not cost them now.
    AppProfileSettings s = m_decider.Settings();
    s.enabled = !s.enabled;
    Save(s);
    ApplySettings(s);
    ArmTimer();
}

void AppProfilesWin32::ToggleOsd() {
    const bool on = ReadOsdEnabled(*m_program.ports.files, m_program.paths.configPath);
    ProfileTransaction save(*m_program.ports.files, m_program.paths.configPath);
    AddOsdEnabled(save, !on);
    SubmitSave(m_program, std::move(save));
}

void AppProfilesWin32::OpenDialog() {
    if (m_dialogOpen) return;
    m_dialogOpen = true;
    {
        // The dialog's modal loop runs this window's timers and the
        // foreground hook: nothing is due until it and the boxes after it end.
        AutoProfileBusy busy(m_decider);
        ::KillTimer(m_main, APP_PROFILE_TIMER);
        CAppProfilesDlg dialog(m_program, m_decider.Settings());
        // Rules, default and switch go to config.ini together the moment OK
        // ends the dialog, not once its window is down; they take effect
        // after that, with the window in front that the user returns to. A
        // refusal is told, and they hold until the program ends all the same.
        const INT_PTR result = dialog.DoModal(m_main, [&](INT_PTR end) {
            if (end == IDOK) Save(dialog.Result());
        });
        if (result == IDOK) ApplySettings(dialog.Result());
    }
    m_dialogOpen = false;
    ArmTimer();
}

bool AppProfilesWin32::HandleMain(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
        case WM_TIMER:
            if (wParam != APP_PROFILE_TIMER) return false;
            OnTimer();
            result = 0;
            return true;
        case WM_APP_PROFILE_MOUSE_DPI:
            ShowOsd(OsdDpiText(static_cast<int>(wParam), *m_program.language.Get()));
            result = 0;
            return true;
        case WM_APP_PROFILE_MOUSE_PROFILE:
            m_decider.OnUserChoice();
            ShowOsd(OsdProfileText(static_cast<int>(wParam), L"", *m_program.language.Get()));
            result = 0;
            return true;
        case WM_COMMAND:
            if (HIWORD(wParam) != 0) return false;
            switch (LOWORD(wParam)) {
                case ID_TRAY_APP_PROFILES: OpenDialog(); break;
                case ID_TRAY_AUTO_PROFILES: ToggleAutomatic(); break;
                case ID_TRAY_OSD: ToggleOsd(); break;
                default: return false;
            }
            result = 0;
            return true;
        case WM_INITMENUPOPUP: {
            HMENU menu = reinterpret_cast<HMENU>(wParam);
            const auto check = [menu](UINT id, bool on) {
                ::CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
            };
            check(ID_TRAY_AUTO_PROFILES, m_decider.Settings().enabled);
            check(ID_TRAY_OSD, ReadOsdEnabled(*m_program.ports.files, m_program.paths.configPath));
            return false;
        }
        default: return false;
    }
}

LRESULT CALLBACK AppProfilesWin32::MainSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                DWORD_PTR selfData) {
    auto* self = reinterpret_cast<AppProfilesWin32*>(selfData);
    LRESULT result = 0;
    if (self->HandleMain(message, wParam, lParam, result)) return result;
    result = ::DefSubclassProc(hwnd, message, wParam, lParam);
    // Shown, hidden to the tray, minimised or restored: after the window has
    // changed, whoever changed it.
    if (message == WM_WINDOWPOSCHANGED || message == WM_SIZE || message == WM_SHOWWINDOW) self->MainShownChanged();
    return result;
}

}  // namespace kdx::win
