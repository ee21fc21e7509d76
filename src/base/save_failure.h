// Telling the user that settings could not be saved: once per operation, and
// never while the model lock is held.
#pragma once

namespace kdx {

struct Program;

// Tells the user once that settings could not be saved (never under the lock).
void NotifySaveFailed(Program& program);

// One user operation that runs others which may each report a refused save
// (a reset saves the profiles and the macros, then pushes): while a batch is
// open on a thread, NotifySaveFailed on that thread only takes note, and the
// outermost batch shows the one message when it closes. Close it outside the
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
