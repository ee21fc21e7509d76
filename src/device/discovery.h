// Finding the mouse among the HID interfaces and following plug and unplug.
#pragma once

#include <cstdint>
#include <string>

#include "device/reapply.h"

namespace kdx {

struct Program;

// WM_DEVICECHANGE's events, and the device types of its records.
constexpr uint32_t DEVICE_ARRIVAL = 0x8000;
constexpr uint32_t DEVICE_QUERY_REMOVE = 0x8001;
constexpr uint32_t DEVICE_QUERY_REMOVE_FAILED = 0x8002;
constexpr uint32_t DEVICE_REMOVE_PENDING = 0x8003;
constexpr uint32_t DEVICE_REMOVE_COMPLETE = 0x8004;
constexpr uint32_t DEVICE_TYPE_INTERFACE = 5;
constexpr uint32_t DEVICE_TYPE_HANDLE = 6;

// How long a close that must be done before it returns (a query-remove, the
// program's end) waits for the listener to close the read handle.
constexpr uint32_t DEVICE_CLOSE_WAIT_MS = 500;

// Opens one whole mouse or none: the input and the feature collection of one
// KORVIX3, told from another's by the device instance their paths share
// (DeviceInstanceOf), whatever order they are listed in. Every interface is
// looked at, until the bus says there are no more. The mouse used before is
// taken again when it is there, otherwise the first one listed; a feature
// collection that refuses a read-write open (another program holds it) is
// opened without access rights, which still takes feature reports. When no
// whole mouse opens nothing is left open and the mouse is absent (mouseSeen
// says whether some collection of one was there). A link that is open and
// whole is kept as it is. The main window is registered for the HID bus's
// notifications whether or not the mouse is there, so that its arrival is
// heard. A new read handle wakes the listener. Returns devicePresent.
uint8_t DiscoverDevice(Program& program);

// Whether a device-change notification (header device type, interface name)
// names the interface path last seen; names compare without regard to case.
bool MatchesDevicePath(Program& program, uint32_t deviceType, const std::wstring& name);

// Whether an interface path names a KORVIX3 by its vendor and product id
// ("vid_18f8&pid_0f99" of USB, "vid&0218f8_pid&0f99" of Bluetooth), in any
// letter case. The mouse's interfaces are known by this before the program
// has ever seen the mouse.
bool NamesOurMouse(const std::wstring& interfaceName);

// What the collections of one USB interface share in their paths, in lower
// case: "\\?\hid#vid_18f8&pid_0f99&mi_01&col02#7&5e7f8a9b&0&0001#{...}" gives
// "vid_18f8&pid_0f99&mi_01#7&5e7f8a9b&0" (the collection number dropped from
// both parts). A path of another shape gives what comes before its last '#'
// ("/dev/hidraw5#2": "/dev/hidraw5"), or the whole path.
std::wstring DeviceInstanceOf(const std::wstring& interfacePath);

// The event a device-change notification for a device interface is for the
// program: while no mouse is in use, an arrival of any interface of a
// KORVIX3; while one is, an arrival or removal of one of its own interfaces.
// Another KORVIX3 coming or going is left alone.
SystemEvent DeviceChangeEvent(Program& program, uint32_t event, uint32_t deviceType, const std::wstring& name);

// The same for a notification about one of the link's handles (`ourHandle`):
// a query to remove the mouse (the handles must close, or the system asks
// for a restart), the query failing (the mouse stays: open it again), and
// its removal.
SystemEvent HandleChangeEvent(Program& program, uint32_t event, bool ourHandle);

// The link closes: devicePresent 0, the write handle closed, and the read
// handle closed too unless the listener is reading it, whose read is then
// cancelled and who closes it as soon as the read has ended. A later
// discovery opens both anew.
void CloseDevice(Program& program);
// CloseDevice, then waits (up to waitMs) until the listener has closed the
// read handle as well.
void CloseDeviceAndWait(Program& program, uint32_t waitMs = DEVICE_CLOSE_WAIT_MS);
// Closes the read handles of closed links that no read holds any more (the
// listener, between reads).
void CloseRetiredReadHandles(Program& program);

}  // namespace kdx
