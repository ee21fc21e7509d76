// The virtual keys the program sends (Windows virtual-key codes, and the
// mouse pseudo keys 0xF0..0xF2) as Linux input event codes, for the uinput
// device of the Linux agent. The numbers are those of the kernel's
// linux/input-event-codes.h, written out so that portable code needs no Linux
// header; the names carry a LINUX_ prefix because that header defines the
// plain ones as macros.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kdx {

constexpr uint16_t LINUX_EV_SYN = 0x00;
constexpr uint16_t LINUX_EV_KEY = 0x01;
constexpr uint16_t LINUX_EV_REL = 0x02;
constexpr uint16_t LINUX_SYN_REPORT = 0;
constexpr uint16_t LINUX_REL_X = 0x00;
constexpr uint16_t LINUX_REL_Y = 0x01;
constexpr uint16_t LINUX_BTN_LEFT = 0x110;
constexpr uint16_t LINUX_BTN_RIGHT = 0x111;
constexpr uint16_t LINUX_BTN_MIDDLE = 0x112;
constexpr uint16_t LINUX_KEY_MUTE = 113;
constexpr uint16_t LINUX_BUS_VIRTUAL = 0x06;

struct LinuxKeyMapping {
    uint8_t virtualKey;
    uint16_t code;
};

// Every virtual key that has a Linux equivalent, in virtual-key order.
const LinuxKeyMapping* LinuxKeyTable(size_t& count);
// The Linux code of a virtual key; 0 (KEY_RESERVED) when it has none.
uint16_t LinuxKeyCodeOf(uint8_t virtualKey);

}  // namespace kdx
