// Key writes to one initialisation file that land together, as one
// replacement of the file (PortableProfileFile::WriteMany).
//
// The writes are built while the model is locked and committed after the lock
// is released, so that paint and the listener never wait for a disk. Commits
// of one file land in the order their transactions were sealed: a save built
// from a newer model never lands under an older one. Transactions that wait
// for the disk at the same time are written together, in that order, with one
// replacement.
//
//     ProfileTransaction save(*program.ports.files, program.paths.configPath);
//     {
//         std::lock_guard<std::recursive_mutex> guard(program.lock);
//         save.Set(L"Init", L"CurConfig", L"2");
//         save.Seal();  // its place in the file's order
//     }
//     SubmitSave(program, save);  // or save.Commit() where nothing waits on it
//
// In the program, sealed transactions go to the saver thread (SubmitSave),
// which commits them in order; the threads that seal them never wait for the
// disk. A reader of a file first commits what is sealed for it (SettleSealed),
// so that a read after a save sees it, however slow the disk.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace kdx {

struct Program;

class ProfileTransaction {
public:
    ProfileTransaction(ProfileFilePort& files, std::wstring file);
    // A transaction sealed and never committed is dropped unless another
    // commit of the file has already taken it along.
    ~ProfileTransaction();
    ProfileTransaction(const ProfileTransaction&) = delete;
    ProfileTransaction& operator=(const ProfileTransaction&) = delete;
    ProfileTransaction(ProfileTransaction&&) noexcept = default;

    void Set(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    // Takes the transaction's place in its file's order: call it under the
    // lock its values were read under. Later Set calls are not allowed.
    void Seal();
    // Seals it if needed and writes it: Written once the file holds every
    // write, Unchanged when it held them already (at once when there is
    // nothing to write), Refused when the file could not be written. Sealed
    // transactions of the same file committed together share one outcome.
    // Never call it while holding a lock that a committing thread may want.
    SaveOutcome Commit();

    const std::wstring& File() const;
    // Nothing to write.
    bool Empty() const;
    // The writes set so far, in order.
    std::vector<ProfileWrite> Writes() const;

    struct Entry;

private:
    std::shared_ptr<Entry> entry_;
};

// Commits every sealed transaction of the file, so that a read that follows
// sees them; each keeps its outcome for its own Commit. Call it before
// reading a file that saves may be waiting for, never under a lock.
void SettleSealed(ProfileFilePort& files, const std::wstring& file);

// Seals the transaction if needed and hands it to the saver thread
// (HandOverSave, base/save_failure.h), which commits it after every save
// handed over before and tells the user when it is refused. Returns the
// outcome when it was committed here (no saver thread runs).
std::optional<SaveOutcome> SubmitSave(Program& program, ProfileTransaction&& save);

}  // namespace kdx
