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

HidWin32Bus::HidWin32Bus() { ::HidD_GetHidGuid(&hidClass_); }

HidWin32Bus::~HidWin32Bus() {
    EndEnumeration();
    if (notification_) ::UnregisterDeviceNotification(notification_);
}

void HidWin32Bus::SetNotifyWindow(HWND window) { notifyWindow_ = window; }

void HidWin32Bus::BeginEnumeration() {
    EndEnumeration();
    ::HidD_GetHidGuid(&hidClass_);
    HDEVINFO list = ::SetupDiGetClassDevsW(&hidClass_, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    deviceList_ = list == INVALID_HANDLE_VALUE ? nullptr : list;
}

void HidWin32Bus::EndEnumeration() {
    if (deviceList_) ::SetupDiDestroyDeviceInfoList(deviceList_);
    deviceList_ = nullptr;
}

bool HidWin32Bus::InterfacePath(int index, std::wstring& path) {
    if (!deviceList_ || index < 0) return false;
    SP_DEVICE_INTERFACE_DATA itf{};
    itf.cbSize = sizeof itf;
    if (!::SetupDiEnumDeviceInterfaces(deviceList_, nullptr, &hidClass_, static_cast<DWORD>(index), &itf)) return false;
    DWORD size = 0;
    ::SetupDiGetDeviceInterfaceDetailW(deviceList_, &itf, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return false;
    // DWORD-aligned storage for the variable-length detail record.
    std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!::SetupDiGetDeviceInterfaceDetailW(deviceList_, &itf, detail, size, nullptr, nullptr)) return false;
    path = detail->DevicePath;
    return true;
}

HidHandle HidWin32Bus::Open(const std::wstring& path, HidAccess access) {
    const DWORD rights = access == HidAccess::Read ? GENERIC_READ : access == HidAccess::Write ? GENERIC_WRITE : 0;
    HANDLE h = ::CreateFileW(path.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return HID_HANDLE_INVALID;
    return reinterpret_cast<HidHandle>(h);
}

void HidWin32Bus::Close(HidHandle handle) {
    if (IsValidHandle(handle)) ::CloseHandle(ToHandle(handle));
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

bool HidWin32Bus::Read(HidHandle handle, uint8_t* data, size_t length) {
    DWORD read = 0;
    return ::ReadFile(ToHandle(handle), data, static_cast<DWORD>(length), &read, nullptr) != FALSE;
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
    if (notification_) ::UnregisterDeviceNotification(notification_);
    notification_ = n;
    registeredWindow_ = window;
}

}  // namespace kdx::win
