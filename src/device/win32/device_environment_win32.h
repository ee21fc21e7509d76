// Which HID bus the program talks to, chosen once before the main window
// exists. With KORVIX3_SIMULATED_MOUSE holding a port number the program
// drives the simulated mouse, served on that port of 127.0.0.1; with
// KORVIX3_SIMULATED_MOUSE_LOG also set every feature report the mouse
// receives is appended to that file, and with KORVIX3_SIMULATED_MOUSE_START
// set to "unplugged" the mouse is absent until the control port's "plug".
// Otherwise it is the system's HID bus.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "device/hid_port.h"
#include "device/reapply.h"
#include "device/simulated_mouse.h"

namespace kdx {
struct Program;
}

namespace kdx::win {

class ControlPort;
class HidWin32Bus;

struct DeviceEnvironmentOptions {
    std::optional<uint16_t> simulatedMousePort;  // none: the system's HID bus
    std::wstring reportLogPath;                  // empty: no log
    bool simulatedMouseStartsUnplugged = false;
};

// Reads the three environment variables. A value that is not a port number
// (1..65535, digits only) leaves the real bus in use.
DeviceEnvironmentOptions DeviceEnvironmentOptionsFromProcess();

class DeviceEnvironment {
public:
    explicit DeviceEnvironment(const DeviceEnvironmentOptions& options);
    ~DeviceEnvironment();
    DeviceEnvironment(const DeviceEnvironment&) = delete;
    DeviceEnvironment& operator=(const DeviceEnvironment&) = delete;

    HidBus& Bus();
    // Call once the main window exists, before discovery: the real bus
    // registers it for device-interface messages; the simulated mouse sends
    // it WM_DEVICECHANGE (arrival / removal complete, one per interface of
    // the mouse, with a DEV_BROADCAST_DEVICEINTERFACE_W naming the interface)
    // once discovery has registered for them.
    void SetNotifyWindow(HWND window);

    SimulatedMouse* Mouse() { return mouse_.get(); }
    // Whether a DBT_DEVTYP_HANDLE message is about a handle of the
    // system's bus (the simulated mouse sends none).
    bool OwnsHandleNotification(uintptr_t notification) const;
    // The program is about to end, its link closed: a control-port client
    // waiting for that ("wait-exit") is told the handles still open.
    void ProgramEnding();
    // The control port's port, or 0 (real bus, or the port could not be bound).
    uint16_t ControlPortNumber() const;

private:
    void DeliverNotifications();

    std::unique_ptr<HidWin32Bus> realBus_;
    std::unique_ptr<SimulatedMouse> mouse_;
    std::unique_ptr<ControlPort> controlPort_;
    std::wstring logPath_;

    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<std::pair<SimulatedMouse::Change, std::wstring>> queue_;
    bool stopping_ = false;
    std::atomic<HWND> notifyWindow_{nullptr};
    std::thread notifier_;
};

// The program's one environment, from the process's variables. Lives until
// the process ends.
DeviceEnvironment* CreateDeviceEnvironment();
// The environment CreateDeviceEnvironment made, or nullptr.
DeviceEnvironment* CurrentDeviceEnvironment();

// What the main window's WM_DEVICECHANGE is to the program: an arrival of
// the mouse, its removal, a query to remove it, or nothing it follows. The
// record lParam points to is read only for events that carry one; a
// handle's record is the program's when it came through a registration of
// the system's bus.
SystemEvent DeviceChangeMessageEvent(Program& program, UINT event, LPARAM data);

}  // namespace kdx::win
