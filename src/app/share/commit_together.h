// Key writes to two files, Macro.dat and config.ini, that land together or
// not at all: the import of a shared profile (its macros and the profile
// that plays them) and the restore of a backup.
//
// Each file is replaced in one step (config/file_replace.h), but a crash can
// fall between the two replacements. So, in this order:
//
//   1. Begin, on the calling thread, before anything changes: what the keys
//      hold now is read (for an undo), then the journal, "<config.ini>.journal",
//      gets every write of both files, in one replacement of its own. Cut
//      short, it leaves no journal: nothing has happened.
//   2. Seal, under the lock, with the change of the model: both writes join
//      their files' saves in order, the macro file's first.
//   3. Commit (the saver thread, or at once where none runs): Macro.dat, then
//      config.ini, then the journal is removed. A reader that lands a sealed
//      save early (a read of one file settles its saves) may land either one
//      first: the journal holds both.
//
// A crash anywhere after step 1 leaves the journal. FinishPendingChange, at
// the next start of the program (and of kdxctl's profile export and import,
// backup and restore), gives each file the journal's writes when it does not
// hold them all, then removes the journal: the change is then complete. A refusal is
// not a crash: when one file takes its writes and the other refuses them,
// the one gets back what its keys held (step 1) and the journal goes, so the
// files are as they were, and the user is told. Only when that undo is
// refused too does the journal stay, for the next start to complete the
// change.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/save_failure.h"
#include "platform/ports.h"

namespace kdx {

struct Program;

struct FileWrites {
    std::wstring file;
    std::vector<ProfileWrite> writes;
};

// "<config>.journal": beside config.ini, which every writer of both knows.
std::wstring JournalPathOf(const std::wstring& configPath);

// The journal's text: the files (by name when beside the journal), then each
// write as section, key and value separated by tabs, then "end". And back:
// nothing when the text is not a whole journal.
std::string FormatJournal(const std::wstring& journalPath, const std::vector<FileWrites>& files);
std::optional<std::vector<FileWrites>> ParseJournal(const std::wstring& journalPath, const std::string& text);

class JointChange {
public:
    // `macros` lands first; `config` names the journal.
    JointChange(Program& program, FileWrites macros, FileWrites config);
    ~JointChange();
    JointChange(const JointChange&) = delete;
    JointChange& operator=(const JointChange&) = delete;
    JointChange(JointChange&&) noexcept = default;

    // Step 1. False when a file cannot be read or the journal not written
    // (that file in `failed`): nothing has changed, and the user has been told.
    bool Begin(std::wstring* failed = nullptr);
    // Step 2: call it under Program::lock with the change of the model.
    void Seal();
    // Step 3, handed to the saver thread (base/save_failure.h), which tells
    // the user of a refusal. The outcomes when it ran here (no saver thread:
    // kdxctl, tests): a file refused means the change did not happen.
    std::optional<std::vector<FileSaveOutcome>> Submit();

    struct State;

private:
    std::shared_ptr<State> state_;
};

enum class PendingChange { None, Finished, Failed };
// Completes a change whose journal a crash left beside configPath (see
// above). Failed when a file could not be read or written: the journal stays.
PendingChange FinishPendingChange(ProfileFilePort& files, FileStorePort& store, const std::wstring& configPath);
// The same on the program's ports (nothing without a store); a failure is
// told once, as a save of config.ini that failed.
PendingChange FinishPendingChange(Program& program);

}  // namespace kdx
