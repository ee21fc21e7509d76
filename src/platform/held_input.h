// Input sent on behalf of one sender (a playing macro, a shortcut), with what
// that sender holds down: every key and mouse button pressed through it and
// not released yet. Whoever stops the sender lets go of them, so that no key
// stays down after a stop, an unplug, a lock or the program's end.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/ports.h"

namespace kdx {

class HeldInput : public InputPort {
public:
    // One key or button held down, with what its release must repeat.
    struct Held {
        bool mouse = false;
        uint8_t virtualKey = 0;  // keys
        uint8_t scanCode = 0;    // keys: the press's, sent again with the release
        uint32_t flags = 0;      // keys: the press's extended flag; mouse: the button's up flag
        bool operator==(const Held& o) const {
            return mouse == o.mouse && virtualKey == o.virtualKey && scanCode == o.scanCode && flags == o.flags;
        }
    };

    explicit HeldInput(InputPort* output = nullptr) : output_(output) {}
    // Sends to whatever port the slot holds at the time of each call (a
    // member of Program's ports, which tests fill in after construction).
    explicit HeldInput(InputPort* const* slot) : slot_(slot) {}
    void SetOutput(InputPort* output);

    void Key(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) override;
    void Mouse(uint32_t flags) override;
    uint32_t MapVirtualKey(uint32_t virtualKey) override;

    // Sends the release of everything held, the newest first, and forgets it.
    // Call it once the sender has stopped: a press sent afterwards is held
    // again (and let go by the next call). Returns the releases sent.
    int ReleaseAll();
    // ReleaseAll, and from now on every press is dropped while releases still
    // go out: for the program's end, when the sender is never waited for.
    int Close();

    std::vector<Held> Holding() const;

private:
    InputPort* Output() const { return slot_ ? *slot_ : output_; }

    mutable std::mutex mutex_;
    InputPort* output_ = nullptr;
    InputPort* const* slot_ = nullptr;
    std::vector<Held> held_;  // oldest first
    bool closed_ = false;
};

}  // namespace kdx
