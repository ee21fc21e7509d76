#include "base/save_failure.h"

#include "base/program.h"

namespace kdx {

namespace {

// The state of the save-failure batches open on this thread.
struct BatchState {
    int depth = 0;
    bool failed = false;
};
thread_local BatchState tBatch;

void ShowSaveFailed(Program& program) {
    if (program.ports.ui != nullptr) program.ports.ui->MessageBox(TEXT_SAVE_FAILED);
}

}  // namespace

void NotifySaveFailed(Program& program) {
    if (tBatch.depth > 0) {
        tBatch.failed = true;
        return;
    }
    ShowSaveFailed(program);
}

SaveFailureBatch::SaveFailureBatch(Program& program) : program_(program) { ++tBatch.depth; }

SaveFailureBatch::~SaveFailureBatch() {
    if (--tBatch.depth > 0 || !tBatch.failed) return;
    tBatch.failed = false;
    ShowSaveFailed(program_);
}

}  // namespace kdx
