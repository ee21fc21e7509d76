#include "macro/hook_witness.h"

#include <algorithm>

namespace kdx {
namespace {

constexpr uint32_t MSG_KEYDOWN = 0x100, MSG_KEYUP = 0x101, MSG_SYSKEYDOWN = 0x104, MSG_SYSKEYUP = 0x105;
constexpr uint16_t RI_BREAK = 1, RI_E0 = 2;
constexpr uint16_t VK_SHIFT_ANY = 0x10, VK_CONTROL_ANY = 0x11, VK_MENU_ANY = 0x12;
constexpr uint16_t MAKE_LEFT_SHIFT = 0x2A, MAKE_RIGHT_SHIFT = 0x36;

bool IsUp(uint32_t kind) { return kind == MSG_KEYUP || kind == MSG_SYSKEYUP; }

int32_t Since(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

// The same key event seen by the hook and by raw input: the same direction,
// the same key (by its code, or by its scan code where both know it; a
// program's key may carry only one of them), close enough in time.
bool SameKey(const WitnessKey& a, const WitnessKey& b) {
    if (IsUp(a.kind) != IsUp(b.kind)) return false;
    const int32_t apart = Since(a.timeMs, b.timeMs);
    if (apart > static_cast<int32_t>(WITNESS_WINDOW_MS) || apart < -static_cast<int32_t>(WITNESS_WINDOW_MS))
        return false;
    return a.virtualKey == b.virtualKey || (a.scanCode != 0 && a.scanCode == b.scanCode);
}

template <typename Deque, typename Key>
bool TakeMatch(Deque& from, const WitnessKey& key, Key keyOf) {
    const auto found = std::find_if(from.begin(), from.end(), [&](const auto& e) { return SameKey(keyOf(e), key); });
    if (found == from.end()) return false;
    from.erase(found);
    return true;
}

const WitnessKey& Itself(const WitnessKey& k) { return k; }

}  // namespace

std::optional<WitnessKey> KeyOfRawInput(uint16_t virtualKey, uint16_t makeCode, uint16_t flags, uint32_t message,
                                        bool fromDevice, uint32_t timeMs) {
    if (virtualKey == 0 || virtualKey >= 0xFF) return std::nullopt;
    const bool extended = (flags & RI_E0) != 0;
    const bool up = (flags & RI_BREAK) != 0;
    WitnessKey key;
    key.virtualKey = static_cast<uint8_t>(virtualKey);
    switch (virtualKey) {
        case VK_SHIFT_ANY:
            // E0 2A and E0 36 are the Shift a keyboard adds around some
            // extended keys; no one typed them and the hook does not see them.
            if (extended && (makeCode == MAKE_LEFT_SHIFT || makeCode == MAKE_RIGHT_SHIFT)) return std::nullopt;
            key.virtualKey = makeCode == MAKE_RIGHT_SHIFT ? 0xA1 : 0xA0;
            break;
        case VK_CONTROL_ANY: key.virtualKey = extended ? 0xA3 : 0xA2; break;
        case VK_MENU_ANY: key.virtualKey = extended ? 0xA5 : 0xA4; break;
        default: break;
    }
    key.scanCode = makeCode == 0 ? 0 : static_cast<uint16_t>(makeCode | (extended ? 0xE000 : 0));
    const bool known = message == MSG_KEYDOWN || message == MSG_KEYUP || message == MSG_SYSKEYDOWN ||
                       message == MSG_SYSKEYUP;
    // The message kind follows the record's own direction.
    key.kind = known && IsUp(message) == up ? message : (up ? MSG_KEYUP : MSG_KEYDOWN);
    key.injected = !fromDevice;
    key.timeMs = timeMs;
    return key;
}

void HookWitness::Start() {
    *this = HookWitness();
    watching_ = true;
}

std::vector<WitnessKey> HookWitness::Stop() {
    std::vector<WitnessKey> missed;
    if (watching_)
        for (const Seen& s : waiting_) missed.push_back(s.key);
    *this = HookWitness();
    return missed;
}

void HookWitness::Forget(uint32_t nowMs) {
    // Past twice the window nothing can match any more.
    const auto old = [&](const WitnessKey& k) { return Since(nowMs, k.timeMs) > static_cast<int32_t>(2 * WITNESS_WINDOW_MS); };
    while (!hookKeys_.empty() && old(hookKeys_.front())) hookKeys_.pop_front();
    while (!handedOver_.empty() && old(handedOver_.front())) handedOver_.pop_front();
}

bool HookWitness::OnHookKey(const WitnessKey& key) {
    if (!watching_) return true;
    Forget(key.timeMs);
    // The hook works: whatever it missed before is one burst, over now.
    burstOpen_ = false;
    if (TakeMatch(waiting_, key, [](const Seen& s) -> const WitnessKey& { return s.key; })) return true;
    if (TakeMatch(handedOver_, key, Itself)) return false;
    hookKeys_.push_back(key);
    return true;
}

void HookWitness::OnRawKey(const WitnessKey& key, uint32_t nowMs) {
    if (!watching_) return;
    Forget(key.timeMs);
    if (burstOpen_ && Since(nowMs, lastRawAt_) >= static_cast<int32_t>(WITNESS_BURST_GAP_MS)) burstOpen_ = false;
    lastRawAt_ = nowMs;
    if (TakeMatch(hookKeys_, key, Itself)) return;
    waiting_.push_back({key, nowMs});
}

std::optional<uint32_t> HookWitness::NextDue() const {
    if (!watching_ || waiting_.empty()) return std::nullopt;
    return waiting_.front().seenAt + WITNESS_WINDOW_MS;
}

WitnessVerdict HookWitness::OnDue(uint32_t nowMs) {
    WitnessVerdict verdict;
    if (!watching_ || waiting_.empty() || Since(nowMs, waiting_.front().seenAt) < static_cast<int32_t>(WITNESS_WINDOW_MS))
        return verdict;
    // The hook is gone. The keys still waiting came before anything a hook
    // put back now can see, so they are handed over with the overdue one;
    // should the hook's call for one of them come after all, it is dropped.
    for (const Seen& s : waiting_) {
        verdict.missed.push_back(s.key);
        handedOver_.push_back(s.key);
    }
    waiting_.clear();
    if (!burstOpen_) {
        burstOpen_ = true;
        verdict.reinstall = true;
    }
    verdict.firstRemoval = !told_;
    told_ = true;
    return verdict;
}

bool HookWitness::Reinstalled(bool ok) {
    // A hook put back once the recording had ended has nothing to take.
    return ok && !watching_;
}

}  // namespace kdx
