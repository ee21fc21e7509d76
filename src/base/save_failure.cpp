#include "base/save_failure.h"

#include <algorithm>
#include <vector>

#include "base/program.h"

namespace kdx {

namespace {

// The state of the save-failure batches open on this thread.
struct BatchState {
    int depth = 0;
    std::vector<std::wstring> failedFiles;
};
thread_local BatchState tBatch;

void Tell(Program& program, const std::vector<std::wstring>& files) {
    if (program.saveFailureTold.exchange(true)) return;  // this episode has had its box
    std::wstring list;
    for (const std::wstring& file : files) list += (list.empty() ? L"" : L"\n") + file;
    if (program.ports.ui != nullptr) program.ports.ui->PostMessageBox(SaveFailedText(list));
}

}  // namespace

std::wstring SaveFailedText(const std::wstring& files) {
    return TEXT_SAVE_FAILED + L"\n\n" + files + L"\n\n" + TEXT_SAVE_FAILED_ADVICE;
}

void NotifySaveFailed(Program& program, const std::wstring& file) {
    if (tBatch.depth > 0) {
        if (std::find(tBatch.failedFiles.begin(), tBatch.failedFiles.end(), file) == tBatch.failedFiles.end())
            tBatch.failedFiles.push_back(file);
        return;
    }
    Tell(program, {file});
}

void NoteSaveSucceeded(Program& program) { program.saveFailureTold = false; }

SaveFailureBatch::SaveFailureBatch(Program& program) : program_(program) { ++tBatch.depth; }

SaveFailureBatch::~SaveFailureBatch() {
    if (--tBatch.depth > 0 || tBatch.failedFiles.empty()) return;
    std::vector<std::wstring> files;
    files.swap(tBatch.failedFiles);
    Tell(program_, files);
}

}  // namespace kdx
