// Telling the user that settings could not be saved (or read): one box per
// episode of each file, once per operation, never while the model lock is
// held, and never on a worker's thread. And handing the work of a save over
// to the saver thread, which tells what became of it.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/language.h"
#include "platform/ports.h"

namespace kdx {

struct Program;

// The files whose failure has been told and not yet ended: a save's episode
// ends only when that file is really written again (a save that changes
// nothing proves nothing), a read's when that file is read again.
struct FileEpisodes {
    std::mutex mutex;
    std::set<std::wstring> saveFailed;
    std::set<std::wstring> readFailed;
};

struct FileSaveOutcome {
    std::wstring file;
    SaveOutcome outcome;
};

// The texts of the boxes for the files that could not be written / read.
std::wstring SaveFailedText(const std::wstring& files, const Language& language = BuiltInEnglish());
std::wstring ReadFailedText(const std::wstring& file, const Language& language = BuiltInEnglish());

// What one operation's saves did, in order: a file written ends its
// episode; a file refused opens one and is told, unless its episode is open
// already. The files told in one call share one box, shown through the
// window's thread (UiPort::PostMessageBox) so that the caller goes on at
// once. Call it outside the lock.
void TellSaveOutcomes(Program& program, const std::vector<FileSaveOutcome>& outcomes);
void NotifySaveFailed(Program& program, const std::wstring& file);
void NoteSaveWritten(Program& program, const std::wstring& file);

// A file that is there could not be read: whatever was to be loaded from it
// is not, and the user is told, once per episode of that file.
void NotifyReadFailed(Program& program, const std::wstring& file);
void NoteReadSucceeded(Program& program, const std::wstring& file);

// The work of a save: commits and says what became of which file.
using SaveWork = std::function<std::vector<FileSaveOutcome>()>;
// Hands the work to the saver thread, which runs it after every save handed
// over before and tells the outcomes (TellSaveOutcomes). Where no saver
// thread runs (kdxctl, tests) it runs here; inside a batch on this thread it
// is kept for the batch. Returns the outcomes when it ran here.
std::optional<std::vector<FileSaveOutcome>> HandOverSave(Program& program, SaveWork work);

// One user operation that runs others which each save (a reset saves the
// profiles and the macros, then pushes): while a batch is open on a thread,
// the saves handed over and the failures noted on that thread are kept, and
// the outermost batch hands them over as one piece of work when it closes,
// so that the user is told once. Close it outside the lock.
class SaveFailureBatch {
public:
    explicit SaveFailureBatch(Program& program);
    ~SaveFailureBatch();
    SaveFailureBatch(const SaveFailureBatch&) = delete;
    SaveFailureBatch& operator=(const SaveFailureBatch&) = delete;

private:
    Program& program_;
};

}  // namespace kdx
