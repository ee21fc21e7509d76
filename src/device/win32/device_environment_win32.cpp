/*
 * Picks the HID bus from environment variables and connects the simulated mouse to the main
 * window. A plug change of that mouse goes through the notifier callback into queue_, and a
 * separate thread turns each entry into a WM_DEVICECHANGE sent to the window. The window must be
 * set and the bus's RegisterNotifications called before a change is passed on; earlier ones are
 * dropped. DeviceChangeMessageEvent is the receiving end for either bus and sorts handle records
 * from the others.
 */
#include "device/win32/device_environment_win32.h"

#include <dbt.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

extern "C" {
#include <hidsdi.h>
}

#include "device/device_broadcast.h"
#include "device/discovery.h"
#include "device/win32/control_port_win32.h"
#include "device/win32/hid_win32.h"

namespace kdx::win {

namespace {

DeviceEnvironment* gEnvironment = nullptr;

std::wstring EnvironmentValue(const wchar_t* name) {
    // The first call counts the terminating null, the second does not: for "8080" they give 5 and
    // 4, and the string is cut to 4. If the value grew in between, the second result is not below
    // size and the variable counts as empty.
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

void AppendLine(const std::wstring& path, const std::string& line) {
    // Opened and closed per report, so that the file holds everything that
    // reached the mouse even when the program ends abruptly.
    HANDLE f = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    ::WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(f);
}

}  // namespace

DeviceEnvironmentOptions DeviceEnvironmentOptionsFromProcess() {
    DeviceEnvironmentOptions options;
    const std::wstring port = EnvironmentValue(L"KORVIX3_SIMULATED_MOUSE");
    // At most five digits, so the number cannot overflow; the range test then turns away 0 and
    // 70000, which pass this one.
    if (!port.empty() && port.size() <= 5 && port.find_first_not_of(L"0123456789") == std::wstring::npos) {
        const unsigned long value = std::wcstoul(port.c_str(), nullptr, 10);
        if (value >= 1 && value <= 65535) options.simulatedMousePort = static_cast<uint16_t>(value);
    }
    if (options.simulatedMousePort) {
        options.reportLogPath = EnvironmentValue(L"KORVIX3_SIMULATED_MOUSE_LOG");
        options.simulatedMouseStartsUnplugged =
            ::lstrcmpiW(EnvironmentValue(L"KORVIX3_SIMULATED_MOUSE_START").c_str(), L"unplugged") == 0;
    }
    return options;
}

DeviceEnvironment::DeviceEnvironment(const DeviceEnvironmentOptions& options) : logPath_(options.reportLogPath) {
    if (!options.simulatedMousePort) {
        realBus_ = std::make_unique<HidWin32Bus>();
        return;
    }
    SimulatedMouse::Layout layout;
    layout.startsPlugged = !options.simulatedMouseStartsUnplugged;
    mouse_ = std::make_unique<SimulatedMouse>(layout);
    if (!logPath_.empty()) {
        // The callback owns a copy, because logPath_ is destroyed before the mouse that holds the
        // callback.
        const std::wstring path = logPath_;
        mouse_->SetReportLog([path](const std::string& line) { AppendLine(path, line); });
    }
    // Queued and delivered from a thread of its own: SendMessageW waits for
    // the window, and the window may end the program on a removal before the
    // control port has answered.
    mouse_->SetNotifier([this](SimulatedMouse::Change change, const std::wstring& path) {
        std::lock_guard<std::mutex> guard(queueMutex_);
        queue_.emplace_back(change, path);
        queueReady_.notify_one();
    });
    notifier_ = std::thread([this] { DeliverNotifications(); });
    controlPort_ = std::make_unique<ControlPort>(*mouse_);
    // Started last, since a client may unplug the mouse as soon as the port listens: the log, the
    // notifier and its thread must be in place.
    controlPort_->Start(*options.simulatedMousePort);
}

DeviceEnvironment::~DeviceEnvironment() {
    // The port goes first, so that its commands no longer reach the mouse during the teardown; the
    // notifier thread, which also uses the mouse, is joined before the blocked readers are
    // released.
    if (controlPort_) controlPort_->Stop();
    {
        std::lock_guard<std::mutex> guard(queueMutex_);
        stopping_ = true;
        queueReady_.notify_all();
    }
    if (notifier_.joinable()) notifier_.join();
    if (mouse_) mouse_->Shutdown();
}

HidBus& DeviceEnvironment::Bus() {
    if (mouse_) return *mouse_;
    return *realBus_;
}

void DeviceEnvironment::SetNotifyWindow(HWND window) {
    notifyWindow_ = window;
    if (realBus_) realBus_->SetNotifyWindow(window);
}

bool DeviceEnvironment::OwnsHandleNotification(uintptr_t notification) const {
    return realBus_ && realBus_->OwnsNotification(notification);
}

void DeviceEnvironment::ProgramEnding() {
    // The list is taken once, so the waiting clients all get the same snapshot of the handles
    // still open.
    if (controlPort_ && mouse_) controlPort_->AnswerWaiting(HandleControlLine(*mouse_, "handles"));
}

uint16_t DeviceEnvironment::ControlPortNumber() const { return controlPort_ ? controlPort_->Port() : 0; }

void DeviceEnvironment::DeliverNotifications() {
    for (;;) {
        std::pair<SimulatedMouse::Change, std::wstring> note;
        {
            std::unique_lock<std::mutex> guard(queueMutex_);
            queueReady_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            // Stopping wins over waiting entries: what is still queued is dropped.
            if (stopping_) return;
            note = std::move(queue_.front());
            queue_.pop_front();
        }
        HWND window = notifyWindow_;
        // As the system does: only a window registered for HID interfaces
        // hears of them.
        if (!window || mouse_->RegisterCount() == 0) continue;
        const std::wstring& name = note.second;
        // The struct already holds one character of the name, which leaves room for the null: a
        // 60-character path adds 120 bytes.
        std::vector<BYTE> storage(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + name.size() * sizeof(wchar_t));
        auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage.data());
        broadcast->dbcc_size = static_cast<DWORD>(storage.size());
        broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        ::HidD_GetHidGuid(&broadcast->dbcc_classguid);
        std::copy(name.begin(), name.end(), broadcast->dbcc_name);
        broadcast->dbcc_name[name.size()] = L'\0';
        const WPARAM event = note.first == SimulatedMouse::Change::Arrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
        DWORD_PTR result = 0;
        // A window that is gone or hung must not hold the queue forever.
        ::SendMessageTimeoutW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(broadcast), SMTO_NORMAL, 10000,
                              &result);
    }
}

DeviceEnvironment* CreateDeviceEnvironment() {
    // The variables are read on the first call; later calls return the same object.
    if (!gEnvironment) gEnvironment = new DeviceEnvironment(DeviceEnvironmentOptionsFromProcess());
    return gEnvironment;
}

DeviceEnvironment* CurrentDeviceEnvironment() { return gEnvironment; }

SystemEvent DeviceChangeMessageEvent(Program& program, UINT event, LPARAM data) {
    const std::optional<DeviceBroadcast> record = ReadDeviceBroadcast(event, reinterpret_cast<const void*>(data));
    if (!record) return SystemEvent::None;
    if (record->deviceType == DEVICE_TYPE_HANDLE) {
        // The record names a registration, not a device, so the bus is asked whether it is one of
        // its own; with the simulated mouse or no environment the answer is false.
        const DeviceEnvironment* devices = CurrentDeviceEnvironment();
        return HandleChangeEvent(program, event, devices && devices->OwnsHandleNotification(record->notification));
    }
    return DeviceChangeEvent(program, event, record->deviceType, record->name);
}

}  // namespace kdx::win
