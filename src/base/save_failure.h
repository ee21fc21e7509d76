// Telling the user that settings could not be saved: one box per episode,
// once per operation, never while the model lock is held, and never on a
// worker's thread.
#pragma once

#include <string>

namespace kdx {

struct Program;

// The text of the box for the files that could not be written.
std::wstring SaveFailedText(const std::wstring& files);

// Tells the user that file could not be saved, through the window's thread
// (UiPort::PostMessageBox) so that the caller goes on at once. Only the first
// failure of an episode is told: after it, no box until a save has succeeded
// again. Call it outside the lock.
void NotifySaveFailed(Program& program, const std::wstring& file);
// A save has reached the disk: the next failure is a new episode.
void NoteSaveSucceeded(Program& program);

// One user operation that runs others which may each report a refused save
// (a reset saves the profiles and the macros, then pushes): while a batch is
// open on a thread, NotifySaveFailed on that thread only takes note, and the
// outermost batch tells the user once when it closes. Close it outside the
// lock.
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
