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
//     if (!save.Commit()) ...
#pragma once

#include <memory>
#include <string>

#include "platform/ports.h"

namespace kdx {

class ProfileTransaction {
public:
    ProfileTransaction(ProfileFilePort& files, std::wstring file);
    // A transaction sealed and never committed is dropped unless another
    // commit of the file has already taken it along.
    ~ProfileTransaction();
    ProfileTransaction(const ProfileTransaction&) = delete;
    ProfileTransaction& operator=(const ProfileTransaction&) = delete;

    void Set(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    // Takes the transaction's place in its file's order: call it under the
    // lock its values were read under. Later Set calls are not allowed.
    void Seal();
    // Seals it if needed and writes it; true once the file holds every write
    // (at once when there is nothing to write). Never call it while holding a
    // lock that a committing thread may want.
    bool Commit();

    const std::wstring& File() const;

    struct Entry;

private:
    std::shared_ptr<Entry> entry_;
};

}  // namespace kdx
