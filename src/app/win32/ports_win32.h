// Win32 adapters of the user-interface and thread ports.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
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
    // Queues the steps and posts WM_RUN_STEPS to the main window, whose
    // thread runs them (RunPostedSteps) and then from timers of its own
    // (OnStepTimer).
    bool RunSteps(std::function<uint32_t()> step) override;
    void RunPostedSteps();
    // True when the timer was one of the steps' (the main window's WM_TIMER).
    bool OnStepTimer(UINT_PTR id);
    std::optional<std::wstring> AskOpenFile(const FileDialogRequest& request) override;
    std::optional<std::wstring> AskSaveFile(const FileDialogRequest& request) override;
    bool AskYesNo(const std::wstring& question) override;
    uint16_t DisplayLanguage() override { return ::GetUserDefaultUILanguage(); }

private:
    // Runs a step now and arms its timer for the pause it returns; forgets it
    // once it returns 0.
    void Step(UINT_PTR id);

    std::wstring m_caption;
    std::atomic<HWND> m_mainWindow{nullptr};
    std::mutex m_postedMutex;
    std::deque<std::wstring> m_posted;
    std::deque<std::wstring> m_notices;
    std::deque<std::function<uint32_t()>> m_postedSteps;
    // The window thread's own: the steps by their timer, each with its pause.
    struct Steps {
        std::function<uint32_t()> step;
        uint32_t pause = 0;
    };
    std::map<UINT_PTR, Steps> m_steps;
    UINT_PTR m_nextStepTimer = STEP_TIMER_FIRST;
    static constexpr UINT_PTR STEP_TIMER_FIRST = 0x5400;
};

// The main window shows the boxes other threads handed to it.
constexpr UINT WM_POSTED_BOX = WM_USER + 20;
// The main window shows a notice another thread handed to it.
constexpr UINT WM_SHOW_NOTICE = WM_USER + 21;
// The main window runs the steps another thread handed to it.
constexpr UINT WM_RUN_STEPS = WM_USER + 22;

class Win32ThreadPort : public ThreadPort {
public:
    bool Start(std::function<void()> body, ThreadPriority priority) override;
};

// "All Files(*.ini)|*.ini||" in the form the common dialogs take.
std::wstring DialogFilterFromBars(const std::wstring& filter);

}  // namespace kdx::win
