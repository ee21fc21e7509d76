// The rules dialog on real controls: what it shows from config.ini, editing
// with the standard controls, what OK hands back.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <memory>

#include "app/win32/app_profiles_dlg.h"
#include "base/program.h"
#include "base/win32/resource.h"
#include "config/app_rules.h"
#include "config/win32/profile_file_win32.h"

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

TEST(AppProfilesDlgTest, ShowsTheRulesEditsThemAndHandsBackTheResult) {
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    Win32ProfileFile files;
    auto program = std::make_unique<Program>();
    program->ports.files = &files;
    program->paths.configPath = std::wstring(folder) + L"kdx_app_dlg_test.ini";
    ::DeleteFileW(program->paths.configPath.c_str());
    AppProfileSettings s;
    s.enabled = true;
    s.defaultProfile = 3;
    s.rules = {{2, L"game.exe"}, {4, L"C:\\Tools\\a,b\\edit.exe"}};
    ASSERT_TRUE(SaveAppProfiles(files, program->paths.configPath, s));

    CAppProfilesDlg dialog(*program);
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND dlg = dialog.GetSafeHwnd();
    HWND list = ::GetDlgItem(dlg, IDC_APP_RULES);
    HWND ruleProfile = ::GetDlgItem(dlg, IDC_APP_RULE_PROFILE);
    ASSERT_EQ(ListView_GetItemCount(list), 2);
    wchar_t text[256] = {};
    ListView_GetItemText(list, 1, 0, text, 256);
    EXPECT_STREQ(text, L"C:\\Tools\\a,b\\edit.exe");
    ListView_GetItemText(list, 1, 1, text, 256);
    EXPECT_STREQ(text, L"4");
    EXPECT_EQ(::SendMessageW(::GetDlgItem(dlg, IDC_APP_DEFAULT), CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(::IsDlgButtonChecked(dlg, IDC_APP_ENABLED), BST_CHECKED);

    // A screen reader names a control by the label just before it in the tab
    // order; every label carries an access key.
    for (int id : {IDC_APP_RULES, IDC_APP_RULE_PROFILE, IDC_APP_RUNNING, IDC_APP_DEFAULT}) {
        HWND label = ::GetWindow(::GetDlgItem(dlg, id), GW_HWNDPREV);
        ASSERT_NE(label, nullptr);
        EXPECT_NE(TextOf(label).find(L'&'), std::wstring::npos) << id;
    }

    // Selecting the second rule shows its profile; choosing 5 changes it.
    ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(::SendMessageW(ruleProfile, CB_GETCURSEL, 0, 0), 3);
    ::SendMessageW(ruleProfile, CB_SETCURSEL, 4, 0);
    ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_APP_RULE_PROFILE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(ruleProfile));
    ListView_GetItemText(list, 1, 1, text, 256);
    EXPECT_STREQ(text, L"5");

    // Remove the first rule; uncheck Enabled; keep-the-current default.
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::SendMessageW(::GetDlgItem(dlg, IDC_APP_REMOVE), BM_CLICK, 0, 0);
    EXPECT_EQ(ListView_GetItemCount(list), 1);
    ::CheckDlgButton(dlg, IDC_APP_ENABLED, BST_UNCHECKED);
    ::SendMessageW(::GetDlgItem(dlg, IDC_APP_DEFAULT), CB_SETCURSEL, 0, 0);

    if (const char* keep = std::getenv("KDX_KEEP_DIALOG_MS")) Pump(static_cast<DWORD>(std::atoi(keep)));
    ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDOK)));
    const AppProfileSettings& r = dialog.Result();
    EXPECT_FALSE(r.enabled);
    EXPECT_EQ(r.defaultProfile, 0);
    ASSERT_EQ(r.rules.size(), 1u);
    EXPECT_EQ(r.rules[0], (AppRule{5, L"C:\\Tools\\a,b\\edit.exe"}));
    // The dialog itself writes nothing; its owner saves what OK handed back.
    EXPECT_EQ(LoadAppProfiles(files, program->paths.configPath).rules.size(), 2u);
    ::DeleteFileW(program->paths.configPath.c_str());
}

}  // namespace
}  // namespace kdx::win
