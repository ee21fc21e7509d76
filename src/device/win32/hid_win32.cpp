/*
 * Carries the program's HID calls to Windows. Enumeration runs as BeginEnumeration, InterfacePath
 * with rising indexes, then EndEnumeration, over one list held in deviceList_. Open records each
 * handle with its events and its removal registration in files_, where Read, CancelRead and Close
 * look it up under filesMutex_. Close leaves the registration in lingering_, so that
 * OwnsNotification still knows a late message about a handle already closed.
 */
#include "device/win32/hid_win32.h"

#include <dbt.h>
#include <setupapi.h>

#include <vector>

extern "C" {
#include <hidsdi.h>
}

namespace kdx::win {

namespace {

HANDLE ToHandle(HidHandle h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

// The class GUID is fetched here too, so RegisterNotifications can run before any enumeration.
HidWin32Bus::HidWin32Bus(Reads reads) : reads_(reads) { ::HidD_GetHidGuid(&hidClass_); }

HidWin32Bus::~HidWin32Bus() {
    EndEnumeration();
    if (notification_) ::UnregisterDeviceNotification(notification_);
    for (const auto& entry : files_) {
        const OpenFile& f = *entry.second;
        if (f.notification) ::UnregisterDeviceNotification(f.notification);
        for (HANDLE h : {f.readDone, f.cancel})
            if (h) ::CloseHandle(h);
        ::CloseHandle(f.file);
    }
    for (HDEVNOTIFY n : lingering_) ::UnregisterDeviceNotification(n);
}

void HidWin32Bus::SetNotifyWindow(HWND window) { notifyWindow_ = window; }

void HidWin32Bus::BeginEnumeration() {
    EndEnumeration();
    ::HidD_GetHidGuid(&hidClass_);
    HDEVINFO list = ::SetupDiGetClassDevsW(&hidClass_, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    // SetupAPI reports failure as INVALID_HANDLE_VALUE; stored as null, it makes InterfacePath
    // answer End at once.
    deviceList_ = list == INVALID_HANDLE_VALUE ? nullptr : list;
}

void HidWin32Bus::EndEnumeration() {
    if (deviceList_) ::SetupDiDestroyDeviceInfoList(deviceList_);
    deviceList_ = nullptr;
}

HidIndex HidWin32Bus::InterfacePath(int index, std::wstring& path) {
    if (!deviceList_ || index < 0) return HidIndex::End;
    SP_DEVICE_INTERFACE_DATA itf{};
    itf.cbSize = sizeof itf;
    // Fails with ERROR_NO_MORE_ITEMS past the last one; no other failure
    // gets better at a higher index.
    if (!::SetupDiEnumDeviceInterfaces(deviceList_, nullptr, &hidClass_, static_cast<DWORD>(index), &itf))
        return HidIndex::End;
    // The call below is made only for the size and is expected to fail. If size stays 0 the
    // interface cannot be described and counts as Unreadable, which, unlike End, says nothing
    // about higher indexes.
    DWORD size = 0;
    ::SetupDiGetDeviceInterfaceDetailW(deviceList_, &itf, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return HidIndex::Unreadable;
    // DWORD-aligned storage for the variable-length detail record.
    std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    // cbSize is the size of the fixed struct, not of the buffer; Windows refuses the call
    // otherwise.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!::SetupDiGetDeviceInterfaceDetailW(deviceList_, &itf, detail, size, nullptr, nullptr))
        return HidIndex::Unreadable;
    path = detail->DevicePath;
    return HidIndex::Interface;
}

HidHandle HidWin32Bus::Open(const std::wstring& path, HidAccess access) {
    // Probe keeps zero rights, which is enough to ask for attributes and caps and works even while
    // another program holds the collection exclusively.
    DWORD rights = 0;
    if (access == HidAccess::Read) rights = GENERIC_READ;
    if (access == HidAccess::Write) rights = GENERIC_READ | GENERIC_WRITE;
    const bool overlapped = access == HidAccess::Read && reads_ == Reads::Overlapped;
    HANDLE h = ::CreateFileW(path.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return HID_HANDLE_INVALID;
    auto f = std::make_shared<OpenFile>();
    f->file = h;
    if (overlapped) {
        // Both events are manual-reset. Nothing resets cancel, so one CancelRead ends the current
        // read and fails every later one on this handle.
        f->readDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        f->cancel = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!f->readDone || !f->cancel) {
            for (HANDLE e : {f->readDone, f->cancel})
                if (e) ::CloseHandle(e);
            ::CloseHandle(h);
            return HID_HANDLE_INVALID;
        }
    }
    std::vector<HDEVNOTIFY> forgotten;
    if (access != HidAccess::Probe) {
        // So that a query to remove the device reaches the window, which
        // closes this handle rather than making the system ask for a restart.
        if (HWND window = notifyWindow_) {
            DEV_BROADCAST_HANDLE filter{};
            filter.dbch_size = sizeof filter;
            filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
            filter.dbch_handle = h;
            // May fail and leave null; the handle is still usable, only without removal messages
            // of its own.
            f->notification = ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        }
    }
    const HidHandle handle = reinterpret_cast<HidHandle>(h);
    {
        std::lock_guard<std::mutex> guard(filesMutex_);
        // A new link: the old one's registrations are asked about no more.
        if (access != HidAccess::Probe) forgotten.swap(lingering_);
        files_[handle] = f;
    }
    // Done after filesMutex_ is released, since OwnsNotification needs that lock to answer for a
    // message.
    for (HDEVNOTIFY n : forgotten) ::UnregisterDeviceNotification(n);
    return handle;
}

// The shared pointer keeps the record alive after Close drops it from files_, but not its Windows
// handles: Close closes those itself, so a read has to have returned before its handle is closed.
std::shared_ptr<HidWin32Bus::OpenFile> HidWin32Bus::Find(HidHandle handle) const {
    std::lock_guard<std::mutex> guard(filesMutex_);
    const auto it = files_.find(handle);
    return it == files_.end() ? nullptr : it->second;
}

void HidWin32Bus::Close(HidHandle handle) {
    std::shared_ptr<OpenFile> f;
    {
        std::lock_guard<std::mutex> guard(filesMutex_);
        const auto it = files_.find(handle);
        if (it == files_.end()) return;
        f = it->second;
        // Erased while the value is still taken: after CloseHandle Windows may give it to another
        // Open, whose new entry must not be the one removed here.
        files_.erase(it);
        if (f->notification) lingering_.push_back(f->notification);
    }
    ::CloseHandle(f->file);
    for (HANDLE e : {f->readDone, f->cancel})
        if (e) ::CloseHandle(e);
}

bool HidWin32Bus::GetAttributes(HidHandle handle, uint16_t& vendorId, uint16_t& productId) {
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    if (!::HidD_GetAttributes(ToHandle(handle), &attributes)) return false;
    vendorId = attributes.VendorID;
    productId = attributes.ProductID;
    return true;
}

bool HidWin32Bus::GetCaps(HidHandle handle, HidCaps& caps) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!::HidD_GetPreparsedData(ToHandle(handle), &preparsed)) return false;
    HIDP_CAPS c{};
    const bool ok = ::HidP_GetCaps(preparsed, &c) == HIDP_STATUS_SUCCESS;
    ::HidD_FreePreparsedData(preparsed);
    // Checked after the free, so the preparsed data is released on failure too.
    if (!ok) return false;
    caps.usage = c.Usage;
    caps.usagePage = c.UsagePage;
    caps.inputReportByteLength = c.InputReportByteLength;
    caps.outputReportByteLength = c.OutputReportByteLength;
    caps.featureReportByteLength = c.FeatureReportByteLength;
    for (int i = 0; i < 17; ++i) caps.reserved[i] = c.Reserved[i];
    caps.numberLinkCollectionNodes = c.NumberLinkCollectionNodes;
    caps.numberInputButtonCaps = c.NumberInputButtonCaps;
    caps.numberInputValueCaps = c.NumberInputValueCaps;
    caps.numberInputDataIndices = c.NumberInputDataIndices;
    caps.numberOutputButtonCaps = c.NumberOutputButtonCaps;
    caps.numberOutputValueCaps = c.NumberOutputValueCaps;
    caps.numberOutputDataIndices = c.NumberOutputDataIndices;
    caps.numberFeatureButtonCaps = c.NumberFeatureButtonCaps;
    caps.numberFeatureValueCaps = c.NumberFeatureValueCaps;
    caps.numberFeatureDataIndices = c.NumberFeatureDataIndices;
    return true;
}

bool HidWin32Bus::SetFeature(HidHandle handle, const uint8_t* data, size_t length) {
    // The class driver refuses a buffer that is not the collection's feature
    // length; the caller's buffer already is, and the copy only drops const.
    std::vector<uint8_t> report(data, data + length);
    return ::HidD_SetFeature(ToHandle(handle), report.data(), static_cast<ULONG>(report.size())) != FALSE;
}

// A handle without events blocks in ReadFile, out of CancelRead's reach. An overlapped one waits
// for the report or the cancel event, whichever comes first. Reads on one handle share readDone,
// so only one may run at a time.
bool HidWin32Bus::Read(HidHandle handle, uint8_t* data, size_t length, size_t& got) {
    got = 0;
    const std::shared_ptr<OpenFile> f = Find(handle);
    if (!f) return false;
    DWORD read = 0;
    if (!f->readDone) {
        const bool ok = ::ReadFile(f->file, data, static_cast<DWORD>(length), &read, nullptr) != FALSE;
        got = read;
        return ok;
    }
    // A cancel that came between two reads is caught here, before a new read is started.
    if (::WaitForSingleObject(f->cancel, 0) == WAIT_OBJECT_0) return false;
    OVERLAPPED ov{};
    ov.hEvent = f->readDone;
    ::ResetEvent(f->readDone);
    if (!::ReadFile(f->file, data, static_cast<DWORD>(length), nullptr, &ov)) {
        if (::GetLastError() != ERROR_IO_PENDING) return false;
        // readDone comes first because the lowest signalled index is returned: with both set, the
        // read has ended and nothing needs cancelling.
        HANDLE waits[2] = {f->readDone, f->cancel};
        // Taken back on this thread (CancelIo cancels the calling thread's
        // reads); the read writes into `data` until it has ended, so it is
        // waited for below either way.
        if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) ::CancelIo(f->file);
    }
    // TRUE waits for the end of a read just cancelled, so that ov and data are no longer written
    // to after the return. A cancelled read makes this call fail; one that finished at once also
    // gets its length here.
    if (!::GetOverlappedResult(f->file, &ov, &read, TRUE)) return false;
    // A report that made it in as the link closed is left to the next
    // link's handle, which has its own copy.
    if (::WaitForSingleObject(f->cancel, 0) == WAIT_OBJECT_0) return false;
    got = read;
    return true;
}

void HidWin32Bus::CancelRead(HidHandle handle) {
    const std::shared_ptr<OpenFile> f = Find(handle);
    // No effect on a handle already closed or one opened without events.
    if (f && f->cancel) ::SetEvent(f->cancel);
}

bool HidWin32Bus::OwnsNotification(uintptr_t notification) const {
    // Handles with no registration hold null, which would otherwise match a zero.
    if (notification == 0) return false;
    std::lock_guard<std::mutex> guard(filesMutex_);
    for (const auto& entry : files_)
        if (reinterpret_cast<uintptr_t>(entry.second->notification) == notification) return true;
    for (HDEVNOTIFY n : lingering_)
        if (reinterpret_cast<uintptr_t>(n) == notification) return true;
    return false;
}

void HidWin32Bus::RegisterNotifications() {
    HWND window = notifyWindow_;
    std::lock_guard<std::mutex> guard(registerMutex_);
    // Once per window: every registration delivers its own copy of each
    // message, and the window would see every removal several times.
    if (!window || window == registeredWindow_) return;
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = hidClass_;
    HDEVNOTIFY n = ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!n) return;
    // The old registration goes only once the new one stands; after a failure registeredWindow_ is
    // unchanged, so the next call tries again.
    if (notification_) ::UnregisterDeviceNotification(notification_);
    notification_ = n;
    registeredWindow_ = window;
}

}  // namespace kdx::win
