// Narrow interfaces to the services of the operating system. The portable core
// talks only to these; the Windows program passes adapters, tests pass fakes
// that behave like the system.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kdx {

// Initialisation files, with the semantics of GetPrivateProfileStringW and
// WritePrivateProfileStringW.
class ProfileFilePort {
public:
    virtual ~ProfileFilePort() = default;
    // At most bufferSize - 1 characters of the value; a missing file, section
    // or key gives an empty string.
    virtual std::wstring Read(const std::wstring& file, const std::wstring& section,
                              const std::wstring& key, size_t bufferSize) = 0;
    // Creates file, section and key as needed; false when the system refused.
    virtual bool Write(const std::wstring& file, const std::wstring& section,
                       const std::wstring& key, const std::wstring& value) = 0;
    virtual bool Exists(const std::wstring& file) = 0;
};

// Synthesised input (keybd_event, mouse_event, MapVirtualKeyW).
class InputPort {
public:
    static constexpr uint32_t KEY_EXTENDED = 0x1;
    static constexpr uint32_t KEY_UP = 0x2;
    static constexpr uint32_t MOUSE_LEFT_DOWN = 0x02, MOUSE_LEFT_UP = 0x04, MOUSE_RIGHT_DOWN = 0x08,
                              MOUSE_RIGHT_UP = 0x10, MOUSE_MIDDLE_DOWN = 0x20, MOUSE_MIDDLE_UP = 0x40;
    virtual ~InputPort() = default;
    virtual void Key(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) = 0;
    virtual void Mouse(uint32_t flags) = 0;
    virtual uint32_t MapVirtualKey(uint32_t virtualKey) = 0;
};

// Program launching and the shell.
class LauncherPort {
public:
    virtual ~LauncherPort() = default;
    virtual void OpenShellFolder(const std::wstring& target) = 0;         // ShellExecuteW
    virtual void StartProgram(const std::wstring& commandLine, int show) = 0;  // WinExec
    virtual void LockWorkstation() = 0;
    // Full path of the system folder ("C:\Windows\system32"), no trailing backslash.
    virtual std::wstring SystemFolder() = 0;
};

struct TimeOfDay {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Clock and sleep.
class ClockPort {
public:
    virtual ~ClockPort() = default;
    virtual uint64_t NowMs() = 0;          // monotonic
    virtual TimeOfDay UtcTimeOfDay() = 0;  // GetSystemTime
    virtual void Sleep(uint32_t ms) = 0;
    // A pause that must be kept to the millisecond (macro playback).
    virtual void SleepPrecise(uint32_t ms) { Sleep(ms); }
    // Bracket a run of precise pauses (raises the timer resolution on Windows).
    virtual void BeginPreciseTiming() {}
    virtual void EndPreciseTiming() {}
};

enum class ThreadPriority { Normal, Highest };

class ThreadPort {
public:
    virtual ~ThreadPort() = default;
    // Starts a detached worker; false when it could not be started.
    virtual bool Start(std::function<void()> body, ThreadPriority priority) = 0;
};

struct FileDialogRequest {
    std::wstring filter;            // "All Files(*.ini)|*.ini||"
    std::wstring defaultExtension;  // "ini"; empty for the open dialog
    std::wstring initialFolder;     // the program folder
    bool confirmOverwrite = false;
};

// What the core asks of the user interface; callable from any thread.
class UiPort {
public:
    virtual ~UiPort() = default;
    // Modal, OK button only, captioned with the program's name.
    virtual void MessageBox(const std::wstring& text) = 0;
    // InvalidateRect of the whole main window with erase.
    virtual void RequestRepaint() = 0;
    virtual std::optional<std::wstring> AskOpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::wstring> AskSaveFile(const FileDialogRequest& request) = 0;
};

}  // namespace kdx
