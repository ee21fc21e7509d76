// The system's HID bus through SetupAPI and the HID class driver.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>

#include "device/hid_port.h"

namespace kdx::win {

class HidWin32Bus : public HidBus {
public:
    HidWin32Bus();
    ~HidWin32Bus() override;

    // The window that RegisterNotifications registers for device-interface
    // messages of the HID class.
    void SetNotifyWindow(HWND window);

    void BeginEnumeration() override;
    void EndEnumeration() override;
    bool InterfacePath(int index, std::wstring& path) override;
    HidHandle Open(const std::wstring& path, HidAccess access) override;
    void Close(HidHandle handle) override;
    bool GetAttributes(HidHandle handle, uint16_t& vendorId, uint16_t& productId) override;
    bool GetCaps(HidHandle handle, HidCaps& caps) override;
    bool SetFeature(HidHandle handle, const uint8_t* data, size_t length) override;
    bool Read(HidHandle handle, uint8_t* data, size_t length) override;
    void RegisterNotifications() override;

private:
    GUID hidClass_{};
    void* deviceList_ = nullptr;  // HDEVINFO
    std::atomic<HWND> notifyWindow_{nullptr};
    std::mutex registerMutex_;
    HWND registeredWindow_ = nullptr;
    void* notification_ = nullptr;  // HDEVNOTIFY
};

}  // namespace kdx::win
