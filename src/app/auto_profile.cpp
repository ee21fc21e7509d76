/*
 * Turns foreground changes into profile switches in two stages. Each event only records the
 * application in front and a due time; Decide later consumes that pending mark, compares the
 * application with the last settled one and looks up its rule. RunDueSwitch then pushes the result
 * with the decider held busy.
 */
#include "app/auto_profile.h"

#include "base/program.h"
#include "config/config_store.h"
#include "device/push.h"

namespace kdx {

bool AutoProfileDecider::SameApplication(const Identity& a, const Identity& b) {
    if (a.unique || b.unique) return false;
    // An unreadable path never equals a readable one; two unreadable ones match by process.
    if (a.path.empty() || b.path.empty()) return a.path.empty() && b.path.empty() && a.processId == b.processId;
    return SameProgramText(a.path, b.path);
}

void AutoProfileDecider::OnForeground(uint64_t now, const std::wstring& executablePath, bool own, uint32_t processId) {
    if (own) return;
    front_.path = executablePath;
    front_.processId = executablePath.empty() ? processId : 0;
    front_.unique = executablePath.empty() && processId == 0;
    frontKnown_ = true;
    pending_ = true;
    // Each change restarts the wait: events at 1000 and 1100 make the decision due at 1350, not
    // 1250.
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
        // Without settling here, the decision still pending would see a changed application and
        // drop the choice just made.
        settled_ = front_;
        settledKnown_ = true;
    }
}

void AutoProfileDecider::Reconsider(uint64_t now) {
    if (!frontKnown_) return;
    pending_ = true;
    due_ = now;
}

std::optional<uint64_t> AutoProfileDecider::NextDue() const {
    if (!pending_ || mainShown_ || !settings_.enabled || Busy()) return std::nullopt;
    return due_;
}

std::optional<AutoSwitch> AutoProfileDecider::Decide(uint64_t now, int currentProfile) {
    if (!pending_ || mainShown_ || !settings_.enabled || Busy() || now < due_) return std::nullopt;
    pending_ = false;
    const bool changed = !settledKnown_ || !SameApplication(settled_, front_);
    settled_ = front_;
    settledKnown_ = true;
    // A flick to another application and back within the settle time compares equal here, so the
    // user's choice survives it.
    if (changed) userChoiceStands_ = false;
    if (userChoiceStands_) return std::nullopt;
    const int target = ProfileForProgram(settings_, front_.path);
    if (target == 0 || target == currentProfile) return std::nullopt;
    return AutoSwitch{target, std::wstring(FileNameOf(front_.path))};
}

bool SwitchToProfile(Program& program, int profile) { return PushProfile(program, profile); }

std::optional<AutoSwitch> RunDueSwitch(AutoProfileDecider& decider, Program& program, uint64_t now) {
    const std::optional<AutoSwitch> s = decider.Decide(now, program.config.currentProfile);
    if (!s) return std::nullopt;
    // Taken only after Decide, which returns nothing while busy. If the push fails, the pending
    // mark is already spent, so nothing retries until another foreground event or Reconsider.
    AutoProfileBusy busy(decider);
    if (!SwitchToProfile(program, s->profile)) return std::nullopt;
    return s;
}

}  // namespace kdx
