// Finding the mouse among the HID interfaces and following plug and unplug.
#pragma once

#include <cstdint>
#include <string>

namespace kdx {

struct Program;

constexpr uint32_t DEVICE_ARRIVAL = 0x8000;
constexpr uint32_t DEVICE_REMOVE_COMPLETE = 0x8004;
constexpr uint32_t DEVICE_TYPE_INTERFACE = 5;

// Searches the first 100 interface indices and opens the two vendor
// collections. Returns the value it leaves in devicePresent. When the indices
// run out before both collections were reached the mouse counts as absent:
// start-up then tells the user to plug it in instead of running half a link.
uint8_t DiscoverDevice(Program& program);

// Whether a device-change notification (header device type, interface name)
// concerns our mouse; names compare without regard to case.
bool MatchesDevicePath(Program& program, uint32_t deviceType, const std::wstring& name);

enum class DeviceChangeOutcome {
    None,
    Rediscovered,  // an arrival ran discovery again
    Removed,       // our mouse is gone: remove the tray icon and destroy the window
};

// The decision of the main window's device-change handler. The caller does the
// window work the outcome asks for.
DeviceChangeOutcome OnDeviceChange(Program& program, uint32_t event, uint32_t deviceType,
                                   const std::wstring& name);

}  // namespace kdx
