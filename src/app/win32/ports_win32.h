// Win32 adapters of the user-interface and thread ports.
#pragma once

#include <windows.h>

#include <atomic>

#include "platform/ports.h"

namespace kdx::win {

class Win32UiPort : public UiPort {
public:
    explicit Win32UiPort(std::wstring caption) : m_caption(std::move(caption)) {}
    void SetMainWindow(HWND hwnd) { m_mainWindow.store(hwnd); }
    HWND MainWindow() const { return m_mainWindow.load(); }

    void MessageBox(const std::wstring& text) override;
    void RequestRepaint() override;
    std::optional<std::wstring> AskOpenFile(const FileDialogRequest& request) override;
    std::optional<std::wstring> AskSaveFile(const FileDialogRequest& request) override;

private:
    std::wstring m_caption;
    std::atomic<HWND> m_mainWindow{nullptr};
};

class Win32ThreadPort : public ThreadPort {
public:
    bool Start(std::function<void()> body, ThreadPriority priority) override;
};

// "All Files(*.ini)|*.ini||" in the form the common dialogs take.
std::wstring DialogFilterFromBars(const std::wstring& filter);

}  // namespace kdx::win
