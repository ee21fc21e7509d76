#include "device/input_target.h"

#include <mutex>

#include "base/program.h"

namespace kdx {
namespace {

// Window numbers are reused by the system; far more than a session meets.
constexpr size_t WARNED_WINDOWS_KEPT = 256;

}  // namespace

std::wstring InputRefusedText(const std::wstring& program, const Language& language) {
    return language.Format(TextId::InputRefused,
                           {program.empty() ? language[TextId::InputRefusedThisWindow] : program});
}

bool FirstRefusal(std::set<uint64_t>& warned, uint64_t window, bool refuses) {
    if (!refuses || window == 0) return false;
    if (warned.count(window) != 0) return false;
    if (warned.size() >= WARNED_WINDOWS_KEPT) warned.clear();
    warned.insert(window);
    return true;
}

void NoteInputTarget(Program& program) {
    ForegroundPort* foreground = program.ports.foreground;
    if (foreground == nullptr) return;
    const uint64_t window = foreground->ForegroundWindow();
    InputTargetState& state = program.hostActions.target;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        // Asking about a window's process costs system calls; a macro's
        // events mostly go to the same window.
        if (window == state.lastWindow) return;
        state.lastWindow = window;
    }
    const bool refuses = window != 0 && foreground->RefusesInput(window);
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        if (!FirstRefusal(state.warned, window, refuses)) return;
    }
    if (program.ports.ui)
        program.ports.ui->ShowNotice(InputRefusedText(foreground->ProgramOf(window), *program.language.Get()));
}

}  // namespace kdx
