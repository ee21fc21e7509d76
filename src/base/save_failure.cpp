#include "base/save_failure.h"

#include <utility>

#include "base/program.h"

namespace kdx {

namespace {

// The saves kept by the batches open on this thread.
struct BatchState {
    int depth = 0;
    std::vector<SaveWork> work;
};
thread_local BatchState tBatch;

void Post(Program& program, const std::wstring& text) {
    if (program.ports.ui != nullptr) program.ports.ui->PostMessageBox(text);
}

}  // namespace

std::wstring SaveFailedText(const std::wstring& files, const Language& language) {
    return language[TextId::SaveFailed] + L"\n\n" + files + L"\n\n" + language[TextId::SaveFailedAdvice];
}

std::wstring ReadFailedText(const std::wstring& file, const Language& language) {
    return language[TextId::ReadFailed] + L"\n\n" + file + L"\n\n" + language[TextId::ReadFailedAdvice];
}

void TellSaveOutcomes(Program& program, const std::vector<FileSaveOutcome>& outcomes) {
    std::vector<std::wstring> told;
    {
        FileEpisodes& episodes = program.fileEpisodes;
        std::lock_guard<std::mutex> guard(episodes.mutex);
        for (const FileSaveOutcome& o : outcomes) {
            if (o.outcome == SaveOutcome::Written) {
                episodes.saveFailed.erase(o.file);
            } else if (o.outcome == SaveOutcome::Refused && episodes.saveFailed.insert(o.file).second) {
                told.push_back(o.file);
            }
        }
    }
    if (told.empty()) return;
    std::wstring list;
    for (const std::wstring& file : told) list += (list.empty() ? L"" : L"\n") + file;
    Post(program, SaveFailedText(list, *program.language.Get()));
}

void NotifySaveFailed(Program& program, const std::wstring& file) {
    HandOverSave(program, [file] { return std::vector<FileSaveOutcome>{{file, SaveOutcome::Refused}}; });
}

void NoteSaveWritten(Program& program, const std::wstring& file) {
    TellSaveOutcomes(program, {{file, SaveOutcome::Written}});
}

void NotifyReadFailed(Program& program, const std::wstring& file) {
    {
        std::lock_guard<std::mutex> guard(program.fileEpisodes.mutex);
        if (!program.fileEpisodes.readFailed.insert(file).second) return;
    }
    Post(program, ReadFailedText(file, *program.language.Get()));
}

void NoteReadSucceeded(Program& program, const std::wstring& file) {
    std::lock_guard<std::mutex> guard(program.fileEpisodes.mutex);
    program.fileEpisodes.readFailed.erase(file);
}

std::optional<std::vector<FileSaveOutcome>> HandOverSave(Program& program, SaveWork work) {
    if (tBatch.depth > 0) {
        tBatch.work.push_back(std::move(work));
        return std::nullopt;
    }
    if (!program.saves.Served()) {
        std::vector<FileSaveOutcome> outcomes = work();
        TellSaveOutcomes(program, outcomes);
        return outcomes;
    }
    program.saves.HandOver([&program, work = std::move(work)] { TellSaveOutcomes(program, work()); });
    return std::nullopt;
}

SaveFailureBatch::SaveFailureBatch(Program& program) : program_(program) { ++tBatch.depth; }

SaveFailureBatch::~SaveFailureBatch() {
    if (--tBatch.depth > 0 || tBatch.work.empty()) return;
    std::vector<SaveWork> work;
    work.swap(tBatch.work);
    HandOverSave(program_, [work = std::move(work)] {
        std::vector<FileSaveOutcome> all;
        for (const SaveWork& w : work) {
            std::vector<FileSaveOutcome> some = w();
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    });
}

}  // namespace kdx
