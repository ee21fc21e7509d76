// Synthesised keyboard and mouse input through the system.
#pragma once

// First, so that every includer sees the port's MapVirtualKey under the name
// windows.h gives it (MapVirtualKeyW), as this adapter defines it.
#include <windows.h>

#include "platform/ports.h"

namespace kdx::win {

class Win32Input : public InputPort {
public:
    void Key(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) override;
    void Mouse(uint32_t flags) override;
    uint32_t MapVirtualKey(uint32_t virtualKey) override;
};

}  // namespace kdx::win
