// Win32 adapters of the user-interface and thread ports.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/ports.h"

namespace kdx::win {

class Win32UiPort : public UiPort {
public:
    explicit Win32UiPort(std::wstring caption) : m_caption(std::move(caption)) {}
    void SetMainWindow(HWND hwnd) { m_mainWindow.store(hwnd); }
    HWND MainWindow() const { return m_mainWindow.load(); }

    void MessageBox(const std::wstring& text) override;
    // Queues the text and posts WM_POSTED_BOX to the main window, whose thread
    // shows it (ShowPostedBoxes); on that thread itself, shows it at once.
    void PostMessageBox(const std::wstring& text) override;
    void ShowPostedBoxes();
    void RequestRepaint() override;
    // Queues the text and posts WM_SHOW_NOTICE to the main window, whose
    // on-screen display shows it (TakeNotice).
    void ShowNotice(const std::wstring& text) override;
    std::optional<std::wstring> TakeNotice();
    std::optional<std::wstring> AskOpenFile(const FileDialogRequest& request) override;
    std::optional<std::wstring> AskSaveFile(const FileDialogRequest& request) override;
    bool AskYesNo(const std::wstring& question) override;
    uint16_t DisplayLanguage() override { return ::GetUserDefaultUILanguage(); }

private:
    std::wstring m_caption;
    std::atomic<HWND> m_mainWindow{nullptr};
    std::mutex m_postedMutex;
    std::deque<std::wstring> m_posted;
    std::deque<std::wstring> m_notices;
};

// The main window shows the boxes other threads handed to it.
constexpr UINT WM_POSTED_BOX = WM_USER + 20;
// The main window shows a notice another thread handed to it.
constexpr UINT WM_SHOW_NOTICE = WM_USER + 21;

class Win32ThreadPort : public ThreadPort {
public:
    bool Start(std::function<void()> body, ThreadPriority priority) override;
};

// "All Files(*.ini)|*.ini||" in the form the common dialogs take.
std::wstring DialogFilterFromBars(const std::wstring& filter);

}  // namespace kdx::win
