// Profiles that follow the application in front, on Windows: observes
// foreground changes (an out-of-context WinEvent hook on the window's thread,
// so nothing runs while nothing changes), the main window being shown or
// hidden, and the tray commands; asks the core what to do and carries it out.
// Also shows the on-screen display of the mouse's DPI and profile changes.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/auto_profile.h"
#include "ui/win32/osd_window.h"

namespace kdx {
struct Program;
}

namespace kdx::win {

class AppProfilesWin32 {
public:
    explicit AppProfilesWin32(Program& program);
    ~AppProfilesWin32();
    AppProfilesWin32(const AppProfilesWin32&) = delete;
    AppProfilesWin32& operator=(const AppProfilesWin32&) = delete;

    // On the main window's thread, before the listener starts: hooks the
    // main window's messages and the mouse's notifications.
    void Attach(HWND mainWindow);
    // Once the paths are known: reads the rules and starts observing when
    // they are enabled.
    void Start();

    // The on-screen display with a notice, whatever [Options] Osd says: it
    // tells of input that is lost, not of a change.
    void ShowNotice(const std::wstring& text) { m_osd.Show(text); }

    // The executable of a window's process; empty when it cannot be read
    // (elevated or protected processes).
    static std::wstring ExecutableOf(HWND window, DWORD* processId = nullptr);

private:
    static LRESULT CALLBACK MainSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    static void CALLBACK OnWinEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child,
                                    DWORD thread, DWORD time);
    bool HandleMain(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    void ApplySettings(const AppProfileSettings& settings);
    void Observe(bool on);
    void Foreground(HWND window);
    void MainShownChanged();
    void ArmTimer();
    void OnTimer();
    // Seals the section for the saver thread, which tells a refusal.
    void Save(const AppProfileSettings& settings);
    void ToggleAutomatic();
    void ToggleOsd();
    void OpenDialog();
    void ShowOsd(const std::wstring& text);
    uint64_t Now() const;

    Program& m_program;
    HWND m_main = nullptr;
    HWINEVENTHOOK m_hook = nullptr;
    AutoProfileDecider m_decider;
    OsdWindow m_osd;
    bool m_mainShown = true;
    bool m_dialogOpen = false;
};

// Tray commands (menu 157) and the messages the listener posts to the main window.
constexpr UINT WM_APP_PROFILE_MOUSE_DPI = WM_APP + 0x300;
constexpr UINT WM_APP_PROFILE_MOUSE_PROFILE = WM_APP + 0x301;
constexpr UINT_PTR APP_PROFILE_TIMER = 0x4150;

}  // namespace kdx::win
