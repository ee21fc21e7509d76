// The system's HID bus through SetupAPI and the HID class driver.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "device/hid_port.h"

namespace kdx::win {

class HidWin32Bus : public HidBus {
public:
    // How read handles wait: overlapped, so that CancelRead ends a read at
    // once (the program's), or synchronously as before (a benchmark compares).
    enum class Reads { Overlapped, Synchronous };
    explicit HidWin32Bus(Reads reads = Reads::Overlapped);
    ~HidWin32Bus() override;

    // The window that RegisterNotifications registers for device-interface
    // messages of the HID class, and every open handle but a probe for
    // messages about its device (DBT_DEVTYP_HANDLE: a query to remove it).
    void SetNotifyWindow(HWND window);

    void BeginEnumeration() override;
    void EndEnumeration() override;
    HidIndex InterfacePath(int index, std::wstring& path) override;
    HidHandle Open(const std::wstring& path, HidAccess access) override;
    void Close(HidHandle handle) override;
    bool GetAttributes(HidHandle handle, uint16_t& vendorId, uint16_t& productId) override;
    bool GetCaps(HidHandle handle, HidCaps& caps) override;
    bool SetFeature(HidHandle handle, const uint8_t* data, size_t length) override;
    // An overlapped read waits for its report together with the handle's
    // cancel; a cancelled read is taken back (CancelIo, on the reading
    // thread) and waited for before this returns.
    bool Read(HidHandle handle, uint8_t* data, size_t length, size_t& got) override;
    void CancelRead(HidHandle handle) override;
    void RegisterNotifications() override;

    // Whether a DBT_DEVTYP_HANDLE message came through a registration of
    // this bus: for a handle open now, or one closed since (a query-remove
    // that fails is told through the registration of the handle closed for
    // it).
    bool OwnsNotification(uintptr_t notification) const;

private:
    struct OpenFile {
        HANDLE file = INVALID_HANDLE_VALUE;
        HANDLE readDone = nullptr;  // overlapped reads: the read's event
        HANDLE cancel = nullptr;    // ...and the cancel, set for good
        HDEVNOTIFY notification = nullptr;
    };
    std::shared_ptr<OpenFile> Find(HidHandle handle) const;

    Reads reads_;
    GUID hidClass_{};
    void* deviceList_ = nullptr;  // HDEVINFO
    std::atomic<HWND> notifyWindow_{nullptr};
    std::mutex registerMutex_;
    HWND registeredWindow_ = nullptr;
    void* notification_ = nullptr;  // HDEVNOTIFY
    mutable std::mutex filesMutex_;
    std::map<HidHandle, std::shared_ptr<OpenFile>> files_;
    // Registrations of handles closed since, kept until a new link is opened.
    std::vector<HDEVNOTIFY> lingering_;
};

}  // namespace kdx::win
