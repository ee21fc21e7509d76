// Finding the mouse among the HID interfaces and following plug and unplug.
#pragma once

#include <cstdint>
#include <string>

#include "device/reapply.h"

namespace kdx {

struct Program;

constexpr uint32_t DEVICE_ARRIVAL = 0x8000;
constexpr uint32_t DEVICE_REMOVE_COMPLETE = 0x8004;
constexpr uint32_t DEVICE_TYPE_INTERFACE = 5;

// Searches the first 100 interface indices and opens the two vendor
// collections. Returns the value it leaves in devicePresent. When the indices
// run out before both collections were reached the mouse counts as absent
// (not connected) rather than running half a link. The main window is
// registered for the HID bus's notifications whether or not the mouse is
// there, so that its arrival is heard. A new read handle wakes the listener.
uint8_t DiscoverDevice(Program& program);

// Whether a device-change notification (header device type, interface name)
// concerns our mouse; names compare without regard to case.
bool MatchesDevicePath(Program& program, uint32_t deviceType, const std::wstring& name);

// Whether an interface path names a KORVIX3 by its vendor and product id
// ("vid_18f8&pid_0f99" of USB, "vid&0218f8_pid&0f99" of Bluetooth), in any
// letter case. The mouse's interfaces are known by this before the program
// has ever seen the mouse.
bool NamesOurMouse(const std::wstring& interfaceName);

// The event a device-change notification is for the program: an arrival of
// any interface of a KORVIX3 (or of the path last seen), or the removal of
// the mouse in use; anything else is none.
SystemEvent DeviceChangeEvent(Program& program, uint32_t event, uint32_t deviceType, const std::wstring& name);

// The mouse is gone: devicePresent 0, the write handle closed, the read
// handle handed to the listener to close (it may be reading it). A later
// discovery opens both anew.
void CloseDevice(Program& program);

}  // namespace kdx
