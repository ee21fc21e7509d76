// The window in front and whether the system lets this program's synthesised
// input reach it: input to a window of a process with a higher integrity
// level than ours (an application run as administrator while we are not) is
// dropped by the system without a word (User Interface Privilege Isolation).
#pragma once

#include <cstdint>

#include "platform/ports.h"

namespace kdx::win {

class Win32Foreground : public ForegroundPort {
public:
    uint64_t ForegroundWindow() override;
    bool RefusesInput(uint64_t window) override;
    std::wstring ProgramOf(uint64_t window) override;
};

// The mandatory integrity level of a process's token (SECURITY_MANDATORY_*
// RID), or -1 when it cannot be read. 0 is this process.
long IntegrityLevelOf(unsigned long processId);

}  // namespace kdx::win
