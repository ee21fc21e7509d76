// The rules dialog as the user reaches it: the tray's "Application Profiles"
// command on the main window, the dialog on real controls, and what its owner
// does with OK (saves to config.ini as the program's file layer writes it,
// then applies); the tray's "Automatic Profiles" toggle after it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/win32/app_profiles_dlg.h"
#include "app/win32/app_profiles_win32.h"
#include "base/program.h"
#include "base/win32/resource.h"
#include "config/app_rules.h"
#include "config/profile_file.h"
#include "config/win32/code_page_codec_win32.h"
#include "config/win32/file_store_win32.h"
#include "config/win32/profile_file_win32.h"
#include "fakes/fake_threads.h"
#include "fakes/fake_ui.h"

namespace kdx::win {
namespace {

void Pump(DWORD ms) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    MSG msg;
    while (::GetTickCount64() < end) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::Sleep(10);
    }
}

std::wstring TextOf(HWND hwnd) {
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 256);
    return text;
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Folder(path);
}

struct OwnedSearch {
    HWND owner, found;
};

// A named function, not a lambda: on 32-bit Windows the callback is
// __stdcall, which a lambda does not convert to.
BOOL CALLBACK FindOwned(HWND hwnd, LPARAM data) {
    auto* s = reinterpret_cast<OwnedSearch*>(data);
    if (::IsWindowVisible(hwnd) && ::GetWindow(hwnd, GW_OWNER) == s->owner) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The visible dialog of this thread that `owner` owns.
HWND DialogOf(HWND owner) {
    OwnedSearch search{owner, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Runs `steps` one after another from a timer of this thread, which runs
// inside whatever modal loop is open then, the way a user acts in a dialog.
class Driver {
public:
    using Step = std::function<bool()>;  // true: go on to the next step
    explicit Driver(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        timer_ = ::SetTimer(nullptr, 0, 50, Tick);
    }
    ~Driver() {
        ::KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool Done() const { return next_ == steps_.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Driver* d = current_;
        if (d == nullptr || d->busy_ || d->Done()) return;
        d->busy_ = true;
        if (d->steps_[d->next_]()) ++d->next_;
        d->busy_ = false;
    }
    static Driver* current_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    bool busy_ = false;
    UINT_PTR timer_ = 0;
};
Driver* Driver::current_ = nullptr;

// What config.ini holds when a window starts to go away (hidden, or
// destroyed while shown), read once. Taking a captioned window down can keep
// its thread for seconds under Wine: a program ended meanwhile must not lose
// what the user had confirmed.
struct AtTakeDown {
    std::function<AppProfileSettings()> read;
    std::optional<AppProfileSettings> inFile;
    void Watch(HWND window) { ::SetWindowSubclass(window, Proc, 1, reinterpret_cast<DWORD_PTR>(this)); }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
        auto* self = reinterpret_cast<AtTakeDown*>(data);
        const bool hiding =
            message == WM_WINDOWPOSCHANGING && (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW) != 0;
        if ((hiding || message == WM_DESTROY) && !self->inFile) self->inFile = self->read();
        if (message == WM_NCDESTROY) ::RemoveWindowSubclass(hwnd, Proc, 1);
        return ::DefSubclassProc(hwnd, message, wParam, lParam);
    }
};

class AppProfilesOwnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"kdx_app_owner_" + std::to_wstring(::GetCurrentProcessId());
        gameFolder_ = folder_ + L"\\\u30b2\u30fc\u30e0";
        ::CreateDirectoryW(folder_.c_str(), nullptr);
        ::CreateDirectoryW(gameFolder_.c_str(), nullptr);
        shooter_ = gameFolder_ + L"\\shooter.exe";
        // The end-to-end tests' plain window, started from a folder with a
        // Japanese name.
        ASSERT_TRUE(::CopyFileW((OwnFolder() + L"\\front_window.exe").c_str(), shooter_.c_str(), FALSE))
            << "front_window.exe is built beside win_tests.exe";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        std::wstring command = L"\"" + shooter_ + L"\"";
        ASSERT_TRUE(::CreateProcessW(shooter_.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                     gameFolder_.c_str(), &si, &shooterProcess_))
            << "error " << ::GetLastError();
        for (int i = 0; i < 100 && shooterWindow_ == nullptr; ++i) {
            shooterWindow_ = ::FindWindowW(L"KdxFrontWindow", L"shooter.exe");
            if (shooterWindow_ == nullptr) ::Sleep(50);
        }
        ASSERT_NE(shooterWindow_, nullptr);

        program_ = std::make_unique<Program>();
        program_->paths.configPath = folder_ + L"\\config.ini";
        ::SetFileAttributesW(program_->paths.configPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(program_->paths.configPath.c_str());
        program_->ports.files = &files_;
        program_->ports.ui = &ui_;
        program_->ports.threads = &threads_;
        // A rule for the shooter by its full path, as kdxctl or an earlier
        // session wrote it.
        AppProfileSettings s;
        s.enabled = true;
        s.rules = {{3, shooter_}};
        ASSERT_TRUE(SaveAppProfiles(files_, program_->paths.configPath, s));

        // The shooter's profile is the one in use: nothing to switch at first.
        program_->config.currentProfile = 3;
        main_ = ::CreateWindowExW(0, L"STATIC", L"KORVIX3", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        owner_ = std::make_unique<AppProfilesWin32>(*program_);
        owner_->Attach(main_);
        owner_->Start();  // hidden to the tray: profiles follow the front
        Pump(100);
    }
    void TearDown() override {
        owner_.reset();
        if (main_ != nullptr) ::DestroyWindow(main_);
        if (shooterProcess_.hProcess != nullptr) {
            ::TerminateProcess(shooterProcess_.hProcess, 0);
            ::WaitForSingleObject(shooterProcess_.hProcess, 5000);
            ::CloseHandle(shooterProcess_.hProcess);
            ::CloseHandle(shooterProcess_.hThread);
        }
        if (program_ != nullptr) {  // none when SetUp stopped early
            ::SetFileAttributesW(program_->paths.configPath.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(program_->paths.configPath.c_str());
        }
        ::DeleteFileW(shooter_.c_str());
        ::RemoveDirectoryW(gameFolder_.c_str());
        ::RemoveDirectoryW(folder_.c_str());
    }

    // A tray command, as the notification area's menu sends it.
    void Tray(UINT command) { ::SendMessageW(main_, WM_COMMAND, MAKEWPARAM(command, 0), 0); }
    // The rules dialog through the tray, acted on by `steps`; true once it has
    // closed with every step done.
    bool RunDialog(std::vector<Driver::Step> steps) {
        Driver driver(std::move(steps));
        ::PostMessageW(main_, WM_COMMAND, MAKEWPARAM(ID_TRAY_APP_PROFILES, 0), 0);
        Pump(200);  // the dialog's modal loop runs inside this
        for (int i = 0; i < 100 && DialogOf(main_) != nullptr; ++i) Pump(50);
        return driver.Done() && DialogOf(main_) == nullptr;
    }
    AppProfileSettings InFile() {
        Win32FileStore store;
        PortableProfileFile fresh(store, SystemAnsiCodec());
        return LoadAppProfiles(fresh, program_->paths.configPath);
    }
    static void Click(HWND dialog, int id) {
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
    }
    static void Choose(HWND dialog, int id, int index) {
        HWND combo = ::GetDlgItem(dialog, id);
        ::SendMessageW(combo, CB_SETCURSEL, index, 0);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    }

    std::wstring folder_, gameFolder_, shooter_;
    PROCESS_INFORMATION shooterProcess_{};
    HWND shooterWindow_ = nullptr;
    Win32FileStore store_;
    PortableProfileFile files_{store_, SystemAnsiCodec()};
    fakes::FakeUi ui_;
    fakes::FakeThreads threads_;
    std::unique_ptr<Program> program_;
    HWND main_ = nullptr;
    std::unique_ptr<AppProfilesWin32> owner_;
};

TEST_F(AppProfilesOwnerTest, OkSavesRulesDefaultAndSwitchThenApplies) {
    HWND dialog = nullptr;
    ULONGLONG frontAt = 0;
    AtTakeDown takeDown{[this] { return InFile(); }, std::nullopt};
    const bool done = RunDialog({
        [&] { return (dialog = DialogOf(main_)) != nullptr; },
        [&] {
            // It shows the rules in use, the Japanese path whole.
            HWND list = ::GetDlgItem(dialog, IDC_APP_RULES);
            EXPECT_EQ(ListView_GetItemCount(list), 1);
            wchar_t text[MAX_PATH] = {};
            ListView_GetItemText(list, 0, 0, text, MAX_PATH);
            EXPECT_EQ(std::wstring(text), shooter_);
            EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_APP_ENABLED), BST_CHECKED);
            // A screen reader names a control by the label just before it in
            // the tab order; every label carries an access key.
            for (int id : {IDC_APP_RULES, IDC_APP_RULE_PROFILE, IDC_APP_RUNNING, IDC_APP_DEFAULT}) {
                HWND label = ::GetWindow(::GetDlgItem(dialog, id), GW_HWNDPREV);
                EXPECT_NE(TextOf(label).find(L'&'), std::wstring::npos) << id;
            }
            // The user switches to the shooter while the dialog is open.
            ::SetForegroundWindow(shooterWindow_);
            frontAt = ::GetTickCount64();
            return true;
        },
        [&] { return ::GetTickCount64() > frontAt + 3 * APP_SETTLE_MS; },
        [&] {
            // Long past the settle: still no timer, no switch while open.
            EXPECT_FALSE(::KillTimer(main_, APP_PROFILE_TIMER)) << "a timer runs while the dialog is open";
            EXPECT_EQ(program_->config.currentProfile, 3);
            ::SetForegroundWindow(dialog);
            // The font follows the dialog's monitor to 200 %.
            RECT r;
            ::GetWindowRect(dialog, &r);
            ::SendMessageW(dialog, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&r));
            LOGFONTW lf{};
            ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(::GetDlgItem(dialog, IDC_APP_RULES), WM_GETFONT, 0, 0)),
                         sizeof lf, &lf);
            EXPECT_EQ(lf.lfHeight, -::MulDiv(10, 192, 72));
            // The shooter's rule to profile 2; the running shooter added by
            // name with profile 5; default 4.
            ListView_SetItemState(::GetDlgItem(dialog, IDC_APP_RULES), 0, LVIS_SELECTED | LVIS_FOCUSED,
                                  LVIS_SELECTED | LVIS_FOCUSED);
            Choose(dialog, IDC_APP_RULE_PROFILE, 1);
            HWND running = ::GetDlgItem(dialog, IDC_APP_RUNNING);
            const LRESULT at = ::SendMessageW(running, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(L"shooter.exe"));
            EXPECT_GE(at, 0) << "the shooter is offered among the running programs";
            ::SendMessageW(running, CB_SETCURSEL, at, 0);
            Click(dialog, IDC_APP_ADD);
            Choose(dialog, IDC_APP_RULE_PROFILE, 4);
            Choose(dialog, IDC_APP_DEFAULT, 4);
            takeDown.Watch(dialog);
            Click(dialog, IDOK);
            return true;
        },
    });
    ASSERT_TRUE(done);
    ASSERT_TRUE(takeDown.inFile) << "the dialog's window went away unseen";
    EXPECT_EQ(takeDown.inFile->defaultProfile, 4) << "OK saved only after the dialog's window was taken down";
    EXPECT_EQ(takeDown.inFile->rules.size(), 2u);
    Pump(3 * APP_SETTLE_MS);

    // In config.ini, as it is read after a restart.
    const AppProfileSettings saved = InFile();
    EXPECT_TRUE(saved.enabled);
    EXPECT_EQ(saved.defaultProfile, 4);
    ASSERT_EQ(saved.rules.size(), 2u);
    EXPECT_EQ(saved.rules[0], (AppRule{2, shooter_}));
    EXPECT_EQ(saved.rules[1], (AppRule{5, L"shooter.exe"}));
    // And as the Windows profile functions read it.
    Win32ProfileFile api;
    EXPECT_EQ(api.Read(program_->paths.configPath, L"AppProfiles", L"Rule1", MAX_PATH), L"2," + shooter_);
    EXPECT_TRUE(ui_.Messages().empty());
    // Then applied: the shooter, in front since, gets its full-path rule's
    // profile (not the name rule's 5 or the default 4).
    EXPECT_EQ(program_->config.currentProfile, 2);
}

TEST_F(AppProfilesOwnerTest, RefusedSaveIsToldOnceAndTheRulesStillHoldThroughTheToggle) {
    ASSERT_TRUE(::SetFileAttributesW(program_->paths.configPath.c_str(), FILE_ATTRIBUTE_READONLY));
    HWND dialog = nullptr;
    ASSERT_TRUE(RunDialog({
        [&] { return (dialog = DialogOf(main_)) != nullptr; },
        [&] {
            HWND running = ::GetDlgItem(dialog, IDC_APP_RUNNING);
            ::SendMessageW(running, CB_SETCURSEL,
                           ::SendMessageW(running, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(L"shooter.exe")),
                           0);
            Click(dialog, IDC_APP_ADD);
            Click(dialog, IDOK);
            return true;
        },
    }));
    EXPECT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(InFile().rules.size(), 1u);

    // Automatic profiles off and on again: the two rules are kept, and once
    // the file takes writes again they reach it.
    Tray(ID_TRAY_AUTO_PROFILES);
    ASSERT_TRUE(::SetFileAttributesW(program_->paths.configPath.c_str(), FILE_ATTRIBUTE_NORMAL));
    Tray(ID_TRAY_AUTO_PROFILES);
    const AppProfileSettings saved = InFile();
    EXPECT_TRUE(saved.enabled);
    EXPECT_EQ(saved.rules.size(), 2u);
    EXPECT_EQ(ui_.Messages().size(), 1u) << "one refusal, one box";
    ASSERT_TRUE(RunDialog({
        [&] { return (dialog = DialogOf(main_)) != nullptr; },
        [&] {
            EXPECT_EQ(ListView_GetItemCount(::GetDlgItem(dialog, IDC_APP_RULES)), 2);
            EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_APP_ENABLED), BST_CHECKED);
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        },
    }));
}

}  // namespace
}  // namespace kdx::win
