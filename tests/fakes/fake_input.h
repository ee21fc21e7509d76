// Synthesised input as the system sees it: every key and mouse button is up
// or down, and what was sent is kept in order. Scan codes come from the US
// keyboard's set-1 table, 0 for keys it does not map (as MapVirtualKeyW does).
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace kdx::fakes {

class FakeInput : public InputPort {
public:
    struct Event {
        enum Kind { Key, Mouse } kind;
        uint8_t virtualKey;  // Key
        uint8_t scanCode;    // Key
        uint32_t flags;
        bool operator==(const Event& o) const {
            return kind == o.kind && virtualKey == o.virtualKey && scanCode == o.scanCode && flags == o.flags;
        }
    };
    static Event KeyEvent(uint8_t vk, uint8_t scan, uint32_t flags) { return {Event::Key, vk, scan, flags}; }
    static Event MouseEvent(uint32_t flags) { return {Event::Mouse, 0, 0, flags}; }

    void Key(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) override {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.push_back(KeyEvent(virtualKey, scanCode, flags));
        if (flags & KEY_UP) keysDown_.erase(virtualKey);
        else keysDown_.insert(virtualKey);
    }
    void Mouse(uint32_t flags) override {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.push_back(MouseEvent(flags));
        static const uint32_t kButtons[][3] = {{MOUSE_LEFT_DOWN, MOUSE_LEFT_UP, 0},
                                               {MOUSE_RIGHT_DOWN, MOUSE_RIGHT_UP, 1},
                                               {MOUSE_MIDDLE_DOWN, MOUSE_MIDDLE_UP, 2}};
        for (const auto& b : kButtons) {
            if (flags & b[0]) buttonsDown_.insert(b[2]);
            if (flags & b[1]) buttonsDown_.erase(b[2]);
        }
    }
    uint32_t MapVirtualKey(uint32_t vk) override {
        if (vk >= 'A' && vk <= 'Z') {
            static const uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
            return kLetters[vk - 'A'];
        }
        if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
        if (vk == '0') return 0x0B;
        if (vk >= 0x70 && vk <= 0x79) return 0x3B + (vk - 0x70);  // F1..F10
        switch (vk) {
        case 0x08: return 0x0E;  // backspace
        case 0x09: return 0x0F;  // tab
        case 0x0D: return 0x1C;  // enter
        case 0x10: case 0xA0: return 0x2A;  // shift
        case 0xA1: return 0x36;
        case 0x11: case 0xA2: case 0xA3: return 0x1D;  // control
        case 0x12: case 0xA4: case 0xA5: return 0x38;  // alt
        case 0x13: return 0x00;  // pause: no plain mapping
        case 0x1B: return 0x01;  // escape
        case 0x20: return 0x39;  // space
        case 0x21: return 0x49; case 0x22: return 0x51; case 0x23: return 0x4F; case 0x24: return 0x47;
        case 0x25: return 0x4B; case 0x26: return 0x48; case 0x27: return 0x4D; case 0x28: return 0x50;
        case 0x2C: return 0x54;  // print screen maps to the SysRq code
        case 0x2D: return 0x52; case 0x2E: return 0x53;
        case 0x5B: return 0x00;  // left Windows key: no plain mapping
        case 0x6F: return 0x35;
        case 0x90: return 0x45;
        default: return 0;
        }
    }

    std::vector<Event> Events() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return events_;
    }
    std::set<uint8_t> KeysDown() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return keysDown_;
    }
    // 0 left, 1 right, 2 middle.
    std::set<uint32_t> ButtonsDown() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return buttonsDown_;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::set<uint8_t> keysDown_;
    std::set<uint32_t> buttonsDown_;
};

}  // namespace kdx::fakes
