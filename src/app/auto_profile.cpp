#include "app/auto_profile.h"

#include "base/program.h"
#include "config/config_store.h"
#include "device/push.h"

namespace kdx {

void AutoProfileDecider::OnForeground(uint64_t now, const std::wstring& executablePath, bool own) {
    if (own) return;
    frontPath_ = executablePath;
    frontKnown_ = true;
    pending_ = true;
    due_ = now + APP_SETTLE_MS;
}

void AutoProfileDecider::OnMainWindowShown(uint64_t now, bool shown) {
    if (mainShown_ == shown) return;
    mainShown_ = shown;
    // Hidden again: the application in front gets its turn, after the same settle.
    if (!shown && pending_) due_ = now + APP_SETTLE_MS;
}

void AutoProfileDecider::OnUserChoice() {
    userChoiceStands_ = true;
    // The choice is about the application in front now, even if no decision
    // has settled on it yet.
    if (frontKnown_) {
        settledPath_ = frontPath_;
        settledKnown_ = true;
    }
}

void AutoProfileDecider::Reconsider(uint64_t now) {
    if (!frontKnown_) return;
    pending_ = true;
    due_ = now;
}

std::optional<uint64_t> AutoProfileDecider::NextDue() const {
    if (!pending_ || mainShown_ || !settings_.enabled) return std::nullopt;
    return due_;
}

std::optional<AutoSwitch> AutoProfileDecider::Decide(uint64_t now, int currentProfile) {
    if (!pending_ || mainShown_ || !settings_.enabled || now < due_) return std::nullopt;
    pending_ = false;
    const bool changed = !settledKnown_ || !SameProgramText(settledPath_, frontPath_);
    settledPath_ = frontPath_;
    settledKnown_ = true;
    if (changed) userChoiceStands_ = false;
    if (userChoiceStands_) return std::nullopt;
    const int target = ProfileForProgram(settings_, frontPath_);
    if (target == 0 || target == currentProfile) return std::nullopt;
    return AutoSwitch{target, std::wstring(FileNameOf(frontPath_))};
}

bool SwitchToProfile(Program& program, int profile) { return PushProfile(program, profile); }

}  // namespace kdx
