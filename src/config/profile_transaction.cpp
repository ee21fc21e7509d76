#include "config/profile_transaction.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/program.h"

namespace kdx {

struct ProfileTransaction::Entry {
    enum class State { Building, Sealed, Done };
    ProfileFilePort* files;
    std::wstring file;
    std::vector<ProfileWrite> writes;
    State state = State::Building;
    SaveOutcome outcome = SaveOutcome::Unchanged;
};

namespace {

using Entry = ProfileTransaction::Entry;

// Sealed transactions waiting for the disk, in seal order. The queue's mutex
// is only held for list work; the disk mutex is held while a batch is written
// and is never taken by a thread that waits for anything else.
struct Queue {
    std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> sealed;
    // Taken off `sealed` and being written.
    std::vector<std::shared_ptr<Entry>> writing;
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
    if (!entry_) return;  // moved from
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
        entry_->outcome = SaveOutcome::Unchanged;
        return;
    }
    entry_->state = Entry::State::Sealed;
    queue.sealed.push_back(entry_);
}

namespace {

// Writes the sealed transactions of a file, in seal order, with one
// replacement. Only under the queue's disk mutex.
void CommitSealedOf(Queue& queue, ProfileFilePort* files, const std::wstring& file) {
    std::vector<std::shared_ptr<Entry>> batch;
    {
        std::lock_guard<std::mutex> guard(queue.mutex);
        // Every sealed transaction of the file, in seal order: those sealed
        // before the one wanted must land first, and those sealed after it
        // may as well land in the same write.
        auto keep = std::stable_partition(queue.sealed.begin(), queue.sealed.end(), [&](const std::shared_ptr<Entry>& e) {
            return e->files != files || e->file != file;
        });
        batch.assign(keep, queue.sealed.end());
        queue.sealed.erase(keep, queue.sealed.end());
        queue.writing = batch;
    }
    if (batch.empty()) return;
    std::vector<ProfileWrite> writes;
    for (const auto& e : batch) writes.insert(writes.end(), e->writes.begin(), e->writes.end());
    const SaveOutcome outcome = files->WriteMany(file, writes);
    std::lock_guard<std::mutex> guard(queue.mutex);
    for (const auto& e : batch) {
        e->state = Entry::State::Done;
        e->outcome = outcome;
    }
    queue.writing.clear();
}

}  // namespace

SaveOutcome ProfileTransaction::Commit() {
    Seal();
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> disk(queue.disk);
    {
        std::lock_guard<std::mutex> guard(queue.mutex);
        if (entry_->state == Entry::State::Done) return entry_->outcome;
    }
    CommitSealedOf(queue, entry_->files, entry_->file);
    std::lock_guard<std::mutex> guard(queue.mutex);
    return entry_->outcome;
}

void SettleSealed(ProfileFilePort& files, const std::wstring& file) {
    Queue& queue = TheQueue();
    {
        std::lock_guard<std::mutex> guard(queue.mutex);
        const auto ofFile = [&](const std::shared_ptr<Entry>& e) { return e->files == &files && e->file == file; };
        if (std::none_of(queue.sealed.begin(), queue.sealed.end(), ofFile) &&
            std::none_of(queue.writing.begin(), queue.writing.end(), ofFile))
            return;
    }
    std::lock_guard<std::mutex> disk(queue.disk);
    CommitSealedOf(queue, &files, file);
}

bool ProfileTransaction::Empty() const {
    std::lock_guard<std::mutex> guard(TheQueue().mutex);
    return entry_->writes.empty();
}

const std::wstring& ProfileTransaction::File() const { return entry_->file; }

std::vector<ProfileWrite> ProfileTransaction::Writes() const {
    std::lock_guard<std::mutex> guard(TheQueue().mutex);
    return entry_->writes;
}

std::optional<SaveOutcome> SubmitSave(Program& program, ProfileTransaction&& save) {
    save.Seal();
    auto sealed = std::make_shared<ProfileTransaction>(std::move(save));
    const std::optional<std::vector<FileSaveOutcome>> done = HandOverSave(program, [sealed] {
        return std::vector<FileSaveOutcome>{{sealed->File(), sealed->Commit()}};
    });
    if (!done || done->empty()) return std::nullopt;
    return done->front().outcome;
}

}  // namespace kdx
