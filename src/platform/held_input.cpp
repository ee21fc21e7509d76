/*
 * Passes key and mouse output on to another InputPort and remembers what is still pressed, so that
 * it can all be released together. Key and Mouse update held_ and forward the input under one
 * mutex, which keeps the list and the output in step. After Close, presses are dropped but
 * releases still go through.
 */
#include "platform/held_input.h"

#include <algorithm>

namespace kdx {

namespace {

struct MouseButton {
    uint32_t down, up;
};
// Flags outside this table, such as movement, are passed on without being remembered.
constexpr MouseButton kButtons[] = {{InputPort::MOUSE_LEFT_DOWN, InputPort::MOUSE_LEFT_UP},
                                    {InputPort::MOUSE_RIGHT_DOWN, InputPort::MOUSE_RIGHT_UP},
                                    {InputPort::MOUSE_MIDDLE_DOWN, InputPort::MOUSE_MIDDLE_UP}};

}  // namespace

void HeldInput::SetOutput(InputPort* output) {
    std::lock_guard<std::mutex> guard(mutex_);
    output_ = output;
    slot_ = nullptr;
}

// The output is called under the mutex, so that a release from another
// thread never overtakes a press it has already seen.
void HeldInput::Key(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto same = [virtualKey](const Held& h) { return !h.mouse && h.virtualKey == virtualKey; };
    const auto it = std::find_if(held_.begin(), held_.end(), same);
    if (flags & KEY_UP) {
        if (it != held_.end()) held_.erase(it);
    } else {
        if (closed_) return;
        // A key pressed again while down (auto-repeat) needs one release.
        if (it == held_.end()) held_.push_back({false, virtualKey, scanCode, flags & KEY_EXTENDED});
    }
    // Reached by releases of keys not in the list and by repeated presses too; the list does not
    // filter them.
    if (InputPort* output = Output()) output->Key(virtualKey, scanCode, flags);
}

void HeldInput::Mouse(uint32_t flags) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const MouseButton& b : kButtons) {
        auto same = [&b](const Held& h) { return h.mouse && h.flags == b.up; };
        const auto it = std::find_if(held_.begin(), held_.end(), same);
        if (flags & b.up) {
            if (it != held_.end()) held_.erase(it);
        } else if (flags & b.down) {
            // Takes out this press alone, so that other flags of the same call still reach the
            // output. A remembered button stores its up flag, which ReleaseAll sends as it is.
            if (closed_) flags &= ~b.down;
            else if (it == held_.end()) held_.push_back({true, 0, 0, b.up});
        }
    }
    if (InputPort* output = Output(); flags != 0 && output) output->Mouse(flags);
}

uint32_t HeldInput::MapVirtualKey(uint32_t virtualKey) {
    InputPort* output;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        output = Output();
    }
    // Called outside the mutex, so a lookup does not hold up presses and releases.
    return output ? output->MapVirtualKey(virtualKey) : 0;
}

int HeldInput::ReleaseAll() {
    std::lock_guard<std::mutex> guard(mutex_);
    const int count = static_cast<int>(held_.size());
    InputPort* output = Output();
    // Last pressed, first released: Ctrl then C goes up as C, then Ctrl.
    for (auto it = held_.rbegin(); it != held_.rend() && output; ++it) {
        if (it->mouse) output->Mouse(it->flags);
        else output->Key(it->virtualKey, it->scanCode, it->flags | KEY_UP);
    }
    // Emptied even without an output, and the count then still tells how many were held.
    held_.clear();
    return count;
}

int HeldInput::Close() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Set in a lock of its own, since ReleaseAll takes the same non-recursive mutex. No new
        // press can join the list between the two, because closed_ already refuses it.
        closed_ = true;
    }
    return ReleaseAll();
}

std::vector<HeldInput::Held> HeldInput::Holding() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return held_;
}

}  // namespace kdx
