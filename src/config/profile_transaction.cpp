#include "config/profile_transaction.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kdx {

struct ProfileTransaction::Entry {
    enum class State { Building, Sealed, Done };
    ProfileFilePort* files;
    std::wstring file;
    std::vector<ProfileWrite> writes;
    State state = State::Building;
    bool written = false;
};

namespace {

using Entry = ProfileTransaction::Entry;

// Sealed transactions waiting for the disk, in seal order. The queue's mutex
// is only held for list work; the disk mutex is held while a batch is written
// and is never taken by a thread that waits for anything else.
struct Queue {
    std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> sealed;
    std::mutex disk;
};

// Never destroyed: worker threads that are never joined may still save while
// the process ends.
Queue& TheQueue() {
    static Queue* queue = new Queue;
    return *queue;
}

}  // namespace

ProfileTransaction::ProfileTransaction(ProfileFilePort& files, std::wstring file)
    : entry_(std::make_shared<Entry>()) {
    entry_->files = &files;
    entry_->file = std::move(file);
}

ProfileTransaction::~ProfileTransaction() {
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> guard(queue.mutex);
    if (entry_->state != Entry::State::Sealed) return;
    queue.sealed.erase(std::remove(queue.sealed.begin(), queue.sealed.end(), entry_), queue.sealed.end());
}

// The state is read under the queue's mutex: once sealed, another thread's
// commit may write it at any time.
void ProfileTransaction::Set(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    std::lock_guard<std::mutex> guard(TheQueue().mutex);
    if (entry_->state == Entry::State::Building) entry_->writes.push_back({section, key, value});
}

void ProfileTransaction::Seal() {
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> guard(queue.mutex);
    if (entry_->state != Entry::State::Building) return;
    if (entry_->writes.empty()) {
        entry_->state = Entry::State::Done;
        entry_->written = true;
        return;
    }
    entry_->state = Entry::State::Sealed;
    queue.sealed.push_back(entry_);
}

bool ProfileTransaction::Commit() {
    Seal();
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> disk(queue.disk);
    std::vector<std::shared_ptr<Entry>> batch;
    {
        std::lock_guard<std::mutex> guard(queue.mutex);
        if (entry_->state == Entry::State::Done) return entry_->written;
        // This one and every other sealed transaction of the same file, in
        // seal order: those sealed before it must land first, and those
        // sealed after it may as well land in the same write.
        auto keep = std::stable_partition(queue.sealed.begin(), queue.sealed.end(), [&](const std::shared_ptr<Entry>& e) {
            return e->files != entry_->files || e->file != entry_->file;
        });
        batch.assign(keep, queue.sealed.end());
        queue.sealed.erase(keep, queue.sealed.end());
    }
    std::vector<ProfileWrite> writes;
    for (const auto& e : batch) writes.insert(writes.end(), e->writes.begin(), e->writes.end());
    const bool written = entry_->files->WriteMany(entry_->file, writes);
    std::lock_guard<std::mutex> guard(queue.mutex);
    for (const auto& e : batch) {
        e->state = Entry::State::Done;
        e->written = written;
    }
    return written;
}

const std::wstring& ProfileTransaction::File() const { return entry_->file; }

}  // namespace kdx
