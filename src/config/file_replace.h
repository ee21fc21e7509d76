// Replacing a whole file safely, on any FileStorePort: the decisions every
// writer shares (the program, kdxctl, on Windows and on Linux).
//
// - A step that finds the file busy (another program holds it open for a
//   moment: a virus scanner, a backup tool, an editor) is tried again, with
//   short pauses, until BUSY_RETRY_BUDGET_MS of pauses have been spent on the
//   whole read-and-replace; only then does the save count as refused.
// - A replacement that was cut short (a crash, a power cut) leaves its
//   temporary file beside the target; the next replacement removes every
//   leftover whose process is gone or that is older than a minute.
// - An earlier kdxctl replaced the file by moving it aside to
//   "<file>.kdx<pid>.old" first: cut short there, it left no file at all.
//   Reading a missing file gives that .old back its place (the newest of
//   them), once its process is gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ports.h"

namespace kdx {

constexpr uint32_t BUSY_RETRY_PAUSE_MS = 10;
constexpr uint32_t BUSY_RETRY_BUDGET_MS = 200;
// A replacement takes milliseconds: a leftover this old is nobody's work in
// progress, whatever process its name gives.
constexpr uint64_t LEFTOVER_STALE_MS = 60 * 1000;

// The temporary file of a replacement: "<path>.kdx<pid>.tmp", named after the
// process so that two programs writing the same file never share one.
std::wstring TempPathOf(const std::wstring& path, uint32_t processId);

// What a leftover's name says: whose it was, and whether it is a moved-aside
// original (.old) or a temporary file (.tmp).
struct LeftoverName {
    uint32_t processId = 0;
    bool old = false;
};
// Nothing when `leftover` is not "<path>.kdx<digits>.tmp" or ".old" (the
// folder part is not compared: the store lists beside the real file).
std::optional<LeftoverName> ParseLeftoverName(const std::wstring& path, const std::wstring& leftover);

// The pauses one save may spend waiting for a busy file, over all its steps.
class BusyBudget {
public:
    // Runs the step until it is not Busy or the budget is spent; returns its
    // last result.
    template <typename Step>
    FileStorePort::Result Run(FileStorePort& store, Step step) {
        FileStorePort::Result result = step();
        while (result == FileStorePort::Result::Busy && Wait(store)) result = step();
        return result;
    }
    // One pause, if the budget has room for it; false when it has not.
    bool Wait(FileStorePort& store) {
        if (spentMs_ + BUSY_RETRY_PAUSE_MS > BUSY_RETRY_BUDGET_MS) return false;
        store.Pause(BUSY_RETRY_PAUSE_MS);
        spentMs_ += BUSY_RETRY_PAUSE_MS;
        return true;
    }
    uint32_t SpentMs() const { return spentMs_; }

private:
    uint32_t spentMs_ = 0;
};

// Reads the whole file, retrying while it is busy; a missing file gets its
// .old back first (see above). Ok, Missing, or Failed (Busy past the budget
// counts as Failed).
FileStorePort::Result ReadWholeFile(FileStorePort& store, const std::wstring& path, std::string& bytes,
                                    BusyBudget& budget);

// Puts bytes in the file's place: leftovers tidied, the temporary file
// written and flushed, then moved over the file, each step retried while
// busy. `existed`: the file was there when it was read (it must then be
// writable: a read-only file is refused even though a rename would replace
// it). Written or Refused; refused, the file is as it was and no temporary
// file of this process stays behind.
SaveOutcome ReplaceWholeFile(FileStorePort& store, const std::wstring& path, const std::string& bytes, bool existed,
                             BusyBudget& budget);

}  // namespace kdx
