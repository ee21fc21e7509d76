// Shared profiles and backups reaching the program on Windows: a second
// start's WM_COPYDATA (only a whole path with the program's tag is taken), a
// file dropped on the window, and the tray's and the main page's commands,
// each ending in the core's question or box.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/share/handover.h"
#include "app/share/settings_file.h"
#include "app/share/win32/share_win32.h"
#include "app/win32/language_win32.h"
#include "app/win32/main_dlg.h"
#include "base/program.h"
#include "base/utf8.h"
#include "base/win32/resource.h"
#include "config/profile_file.h"
#include "config/win32/code_page_codec_win32.h"
#include "config/win32/file_store_win32.h"
#include "fakes/fake_ui.h"
#include "ui/language_file.h"

namespace kdx::win {
namespace {

void Pump() {
    MSG msg;
    for (int i = 0; i < 5; ++i) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::Sleep(10);
    }
}

class ShareWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"kdx_share_" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(folder_.c_str(), nullptr);
        program_ = std::make_unique<Program>();
        program_->paths.appDir = folder_;
        program_->paths.configPath = folder_ + L"\\config.ini";
        program_->paths.macroPath = folder_ + L"\\Macro.dat";
        program_->ports.files = &files_;
        program_->ports.store = &store_;
        program_->ports.ui = &ui_;
        ASSERT_TRUE(files_.Write(program_->paths.configPath, L"Init", L"CurConfig", L"1"));
        // The window a second start finds by its title.
        main_ = ::CreateWindowExW(0, L"STATIC", L"KORVIX3", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        share_ = std::make_unique<ShareWin32>(*program_);
        share_->Attach(main_);
    }
    void TearDown() override {
        share_.reset();
        ::DestroyWindow(main_);
        for (const wchar_t* name : {L"\\config.ini", L"\\Macro.dat", L"\\all.kdxbackup"})
            ::DeleteFileW((folder_ + name).c_str());
        ::RemoveDirectoryW(folder_.c_str());
    }
    LRESULT CopyData(ULONG_PTR tag, const void* data, DWORD bytes) {
        COPYDATASTRUCT cds{tag, bytes, const_cast<void*>(data)};
        return ::SendMessageW(main_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    }

    std::wstring folder_;
    Win32FileStore store_;
    PortableProfileFile files_{store_, SystemAnsiCodec()};
    fakes::FakeUi ui_;
    std::unique_ptr<Program> program_;
    HWND main_ = nullptr;
    std::unique_ptr<ShareWin32> share_;
};

TEST_F(ShareWin32Test, AHandedOverPathIsOpenedOnceTheMessageIsAnswered) {
    const std::vector<uint16_t> path = HandoverUnits(folder_ + L"\\friend.kdxprofile");
    EXPECT_EQ(CopyData(HANDOVER_TAG, path.data(), static_cast<DWORD>(path.size() * 2)), TRUE);
    EXPECT_TRUE(ui_.Messages().empty()) << "nothing is asked inside the sender's SendMessage";
    Pump();
    EXPECT_EQ(ui_.Messages(), std::vector<std::wstring>{L"friend.kdxprofile cannot be read."});

    // Another tag, a zero inside, an odd length: not taken, nothing opened.
    const std::vector<uint16_t> zero = {'a', 0, 'b', 0};
    EXPECT_EQ(CopyData(HANDOVER_TAG + 1, path.data(), static_cast<DWORD>(path.size() * 2)), 0);
    EXPECT_EQ(CopyData(HANDOVER_TAG, zero.data(), 8), FALSE);
    EXPECT_EQ(CopyData(HANDOVER_TAG, path.data(), 5), FALSE);
    EXPECT_EQ(CopyData(HANDOVER_TAG, nullptr, 0), FALSE);
    Pump();
    EXPECT_EQ(ui_.Messages().size(), 1u);

    // A second start's own path: the file named relative to its folder
    // arrives whole.
    wchar_t before[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, before);
    ::SetCurrentDirectoryW(folder_.c_str());
    EXPECT_TRUE(ShareWin32::HandOver(L"again.kdxbackup"));
    ::SetCurrentDirectoryW(before);
    Pump();
    EXPECT_EQ(ui_.Messages().back(), L"again.kdxbackup cannot be read.");
}

TEST_F(ShareWin32Test, ADroppedFileIsOpenedAsOneOpenedFromOutside) {
    // Two files dropped: the first is opened.
    const std::wstring names = folder_ + L"\\dropped.kdxbackup" + L'\0' + folder_ + L"\\other.ini" + L'\0' + L'\0';
    HGLOBAL drop = ::GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* files = static_cast<DROPFILES*>(::GlobalLock(drop));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    ::GlobalUnlock(drop);
    ::SendMessageW(main_, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    Pump();
    EXPECT_EQ(ui_.Messages(), std::vector<std::wstring>{L"dropped.kdxbackup cannot be read."});
}

TEST_F(ShareWin32Test, TheTrayMenuGetsBothCommandsBeforeExitAndBackUpWritesTheFile) {
    HMENU menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MENU_TRAY));
    ASSERT_NE(menu, nullptr);
    HMENU popup = ::GetSubMenu(menu, 0);
    const int count = ::GetMenuItemCount(popup);
    ShareWin32::AddTrayCommands(popup);
    ASSERT_EQ(::GetMenuItemCount(popup), count + 2);
    EXPECT_EQ(::GetMenuItemID(popup, count - 1), ID_SHARE_BACK_UP);
    EXPECT_EQ(::GetMenuItemID(popup, count), ID_SHARE_RESTORE);
    EXPECT_EQ(::GetMenuItemID(popup, count + 1), static_cast<UINT>(ID_TRAY_EXIT_DRIVER));
    wchar_t text[64] = {};
    ::GetMenuStringW(popup, ID_SHARE_BACK_UP, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"Back up settings...");
    ::DestroyMenu(menu);

    // The command, as the tray menu sends it: the dialog, then the file.
    ui_.QueueDialogAnswer(folder_ + L"\\all.kdxbackup");
    ::SendMessageW(main_, WM_COMMAND, MAKEWPARAM(ID_SHARE_BACK_UP, 0), 0);
    ASSERT_EQ(ui_.Dialogs().size(), 1u);
    EXPECT_EQ(ui_.Dialogs()[0].request.defaultExtension, L"kdxbackup");
    std::string bytes;
    ASSERT_EQ(store_.ReadWhole(folder_ + L"\\all.kdxbackup", bytes), FileStorePort::Result::Ok);
    EXPECT_EQ(KindOfSettingsFile(bytes), SettingsFileKind::Backup);
    EXPECT_TRUE(ReadBackupFile(bytes).file.has_value());
    EXPECT_EQ(ReadBackupFile(bytes).file->currentProfile, 1);
}

// The window's menus as it makes them, switched to another language: every
// item speaks it, the commands of backups among them, and back in English
// each has its English text again.
TEST_F(ShareWin32Test, EveryItemOfTheWindowsMenusFollowsTheLanguage) {
    LanguageMenu languages(*program_);
    CKdxMenu tray, context;
    ASSERT_TRUE(MakeTrayMenu(tray, languages, BuiltInEnglish()));
    ASSERT_TRUE(context.LoadMenu(IDR_MENU_CN));
    context.MakeOwnerDrawn(context.GetSafeHmenu());
    const Language pseudo = PseudoLanguage(BuiltInEnglish());
    for (CKdxMenu* menu : {&tray, &context}) {
        TranslateMenu(*menu, pseudo);
        // Item 0 is the resource's popup that holds the others, never shown.
        for (int i = 1; i < menu->ItemCount(); ++i) {
            const MenuItemRecord& item = menu->Record(i);
            if (item.id != 0) {
                EXPECT_EQ(item.text.front(), L'[') << ToUtf8(item.text) << " is left untranslated";
            }
        }
    }
    TranslateMenu(tray, BuiltInEnglish());
    std::vector<std::wstring> texts;
    for (int i = 1; i < tray.ItemCount(); ++i) texts.push_back(tray.Record(i).text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Show Window", L"Application Profiles...", L"Automatic Profiles",
                                                L"On-Screen Display", L"Back up settings...", L"Restore settings...",
                                                L"Language", L"Exit Driver"}));
}

}  // namespace
}  // namespace kdx::win
