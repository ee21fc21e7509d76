// Narrow interfaces to the services of the operating system. The portable core
// talks only to these; the Windows program passes adapters, tests pass fakes
// that behave like the system.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kdx {

// One key write of a batch, and one key read: at most bufferSize - 1
// characters of the value.
struct ProfileWrite {
    std::wstring section, key, value;
};
struct ProfileRead {
    std::wstring section, key;
    size_t bufferSize;
};

// What became of a save: the file now holds its writes (Written), already
// held them and was left alone (Unchanged), or could not be written and is as
// it was (Refused).
enum class SaveOutcome { Written, Unchanged, Refused };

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
    // Read, but with the value's enclosing quotes kept, for a value that
    // has a quoting of its own to apply. A layer that cannot tell (the
    // profile API drops them) gives Read's value.
    virtual std::wstring ReadAsWritten(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                                       size_t bufferSize) {
        return Read(file, section, key, bufferSize);
    }

    // The values of several keys, in the order asked, from one reading of the
    // file. This default reads key by key.
    virtual std::vector<std::wstring> ReadMany(const std::wstring& file, const std::vector<ProfileRead>& reads) {
        std::vector<std::wstring> values;
        values.reserve(reads.size());
        for (const ProfileRead& r : reads) values.push_back(Read(file, r.section, r.key, r.bufferSize));
        return values;
    }
    // ReadMany, but nothing when the file is there and could not be read (a
    // missing file still reads as empty values): a caller that would act on
    // the values must not take a failed read for a file of zeros.
    virtual std::optional<std::vector<std::wstring>> TryReadMany(const std::wstring& file,
                                                                 const std::vector<ProfileRead>& reads) {
        return ReadMany(file, reads);
    }
    // The writes, in order, with the bytes the same Write calls would leave.
    // A file layer that can (PortableProfileFile) makes this one replacement
    // of the file, so that it holds all of them or none, and tells a save
    // that changes nothing apart. This default writes key by key and stops at
    // the first refusal.
    virtual SaveOutcome WriteMany(const std::wstring& file, const std::vector<ProfileWrite>& writes) {
        for (const ProfileWrite& w : writes)
            if (!Write(file, w.section, w.key, w.value)) return SaveOutcome::Refused;
        return SaveOutcome::Written;
    }
};

// Whole files, for replacing one in a single step: the new content goes to a
// temporary file beside it, is flushed to the disk, and the temporary file
// then takes the original's place, so that a crash at any moment leaves the
// old file or the new one. The steps are separate so that tests can fail or
// stop at any of them; what to retry, what to clean up and what to recover is
// decided above the port (config/file_replace.h). Paths are the program's
// (backslashes are folders).
class FileStorePort {
public:
    // Busy: another program has the file open for a moment (a sharing or lock
    // violation, or access refused while it is being replaced or scanned):
    // the step may succeed if tried again shortly.
    enum class Result { Ok, Missing, Busy, Failed };
    using ReadResult = Result;
    // A file beside the target whose name is the target's plus ".kdx" and more
    // (what an interrupted replacement leaves), and how long ago it was written.
    struct Leftover {
        std::wstring path;
        uint64_t ageMs = 0;
    };

    virtual ~FileStorePort() = default;
    virtual Result ReadWhole(const std::wstring& path, std::string& bytes) = 0;
    virtual bool Exists(const std::wstring& path) = 0;
    // An existing file may be written (write permission, no read-only
    // attribute): Ok, Failed when it may not, Busy when it cannot be told now.
    virtual Result MayWrite(const std::wstring& path) = 0;
    // Creates the temporary file of path (TempPathOf, beside the file a
    // symbolic link points at) with these bytes, flushed to the disk and closed.
    virtual Result WriteTemp(const std::wstring& path, const std::string& bytes) = 0;
    // Puts the temporary file in the file's place in one step, durably.
    virtual Result ReplaceByTemp(const std::wstring& path) = 0;
    // Removes a temporary file left by a failed step.
    virtual void RemoveTemp(const std::wstring& path) = 0;
    // Removes a file of the program's own that has done its work (a
    // settings journal, app/share/commit_together.h): Ok, also when it was
    // not there; Failed when it stays.
    virtual Result RemoveFile(const std::wstring& /*path*/) { return Result::Failed; }
    // Waits before a busy step is tried again.
    virtual void Pause(uint32_t ms) = 0;

    // Leftovers of path's replacements (by this or any other process).
    virtual std::vector<Leftover> Leftovers(const std::wstring& /*path*/) { return {}; }
    virtual void RemoveLeftover(const std::wstring& /*leftover*/) {}
    // Renames the leftover to path, unless path exists; false when not done.
    virtual bool RestoreLeftover(const std::wstring& /*leftover*/, const std::wstring& /*path*/) { return false; }
    // This process's id, and whether the process with that id still runs
    // (when that cannot be told: true).
    virtual uint32_t ProcessId() { return 0; }
    virtual bool ProcessRunning(uint32_t /*processId*/) { return true; }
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
    // Full path of the folder the system's own programs are started from
    // ("C:\Windows\system32"; Sysnative for a 32-bit program on 64-bit
    // Windows), no trailing backslash.
    virtual std::wstring SystemFolder() = 0;
};

struct TimeOfDay {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Raised once to end a pause early (a playing macro being stopped); any
// thread may raise it. A clock makes the signals its pauses can wait on
// (ClockPort::MakeSignal), so that one wait ends on the timer or the signal,
// whichever comes first.
class WaitSignal {
public:
    virtual ~WaitSignal() = default;
    virtual void Raise() = 0;
    virtual bool Raised() const = 0;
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

    // A signal for SleepPreciseUnless. This default is a flag with a
    // condition variable (platform/wait_signal.h).
    virtual std::unique_ptr<WaitSignal> MakeSignal();
    // A precise pause that ends as soon as `stop` is raised, at once when it
    // already is; false when it ended early. This default waits on the
    // steady clock for a signal of the default kind; for any other signal it
    // makes the plain precise pause and looks at the signal afterwards.
    virtual bool SleepPreciseUnless(uint32_t ms, WaitSignal& stop);
};

// The window in front, for telling the user when synthesised input cannot
// reach it. Windows are named by an opaque number, 0 for none.
class ForegroundPort {
public:
    virtual ~ForegroundPort() = default;
    virtual uint64_t ForegroundWindow() = 0;
    // Whether the system drops synthesised input aimed at the window: its
    // process runs with a higher integrity (elevated) than this program.
    // False when that cannot be told.
    virtual bool RefusesInput(uint64_t window) = 0;
    // The file name of the window's program; empty when it cannot be read.
    virtual std::wstring ProgramOf(uint64_t window) = 0;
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

// A filter of kinds of file, "All Files(*.ini)|*.ini||": for each the name
// shown (a bar in it, which would end it, becomes a blank) and the pattern.
struct FileKind {
    std::wstring name;
    std::wstring pattern;
};
inline std::wstring FileFilter(std::initializer_list<FileKind> kinds) {
    std::wstring filter;
    for (const FileKind& kind : kinds) {
        std::wstring name = kind.name;
        for (wchar_t& c : name)
            if (c == L'|') c = L' ';
        filter += name + L"|" + kind.pattern + L"|";
    }
    return filter + L"|";
}
inline std::wstring OneKindFilter(std::wstring name, const std::wstring& pattern) {
    return FileFilter({{std::move(name), pattern}});
}

// What the core asks of the user interface; callable from any thread.
class UiPort {
public:
    virtual ~UiPort() = default;
    // Modal, OK button only, captioned with the program's name.
    virtual void MessageBox(const std::wstring& text) = 0;
    // The same box, shown by the window's own thread once it gets there; returns
    // at once, so that a worker (the listener) never waits for the user. Where
    // there is no window to hand it to, the box is shown at once.
    virtual void PostMessageBox(const std::wstring& text) { MessageBox(text); }
    // InvalidateRect of the whole main window with erase.
    virtual void RequestRepaint() = 0;
    // The on-screen display with this text, from any thread, without waiting;
    // nothing where there is none.
    virtual void ShowNotice(const std::wstring&) {}
    // Runs `step` on the window's thread, soon and then again after every
    // pause it returns (milliseconds), until it returns 0: a step and the
    // repaint it asks for are then one wake-up of that thread, where a thread
    // of its own would be a second. From any thread; false where there is no
    // window to run it (the caller runs the steps another way).
    virtual bool RunSteps(std::function<uint32_t()>) { return false; }
    virtual std::optional<std::wstring> AskOpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::wstring> AskSaveFile(const FileDialogRequest& request) = 0;
    // Modal, Yes and No buttons, captioned as MessageBox: true for Yes. Only
    // the window's thread asks. Where nobody can answer: No.
    virtual bool AskYesNo(const std::wstring& /*question*/) { return false; }
    // The user's Windows display language (GetUserDefaultUILanguage, a
    // LANGID); English (United States) where there is none.
    virtual uint16_t DisplayLanguage() { return 0x0409; }
};

}  // namespace kdx
