// The HID bus as discovery, the push and the listener need it: an indexed list
// of interfaces with their paths, opens, attributes, capabilities, feature
// reports and input reads that can be cancelled. Backends: SetupAPI/HID on
// Windows, hidraw on Linux, the simulated mouse everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kdx {

using HidHandle = intptr_t;
constexpr HidHandle HID_HANDLE_NONE = 0;      // never opened
constexpr HidHandle HID_HANDLE_INVALID = -1;  // an open was attempted and failed
inline bool IsValidHandle(HidHandle h) { return h != HID_HANDLE_NONE && h != HID_HANDLE_INVALID; }

// The platform's HIDP_CAPS, copied whole.
struct HidCaps {
    uint16_t usage = 0;
    uint16_t usagePage = 0;
    uint16_t inputReportByteLength = 0;
    uint16_t outputReportByteLength = 0;
    uint16_t featureReportByteLength = 0;
    uint16_t reserved[17] = {};
    uint16_t numberLinkCollectionNodes = 0;
    uint16_t numberInputButtonCaps = 0;
    uint16_t numberInputValueCaps = 0;
    uint16_t numberInputDataIndices = 0;
    uint16_t numberOutputButtonCaps = 0;
    uint16_t numberOutputValueCaps = 0;
    uint16_t numberOutputDataIndices = 0;
    uint16_t numberFeatureButtonCaps = 0;
    uint16_t numberFeatureValueCaps = 0;
    uint16_t numberFeatureDataIndices = 0;
};

enum class HidAccess {
    Probe,  // no access rights: attributes and capabilities
    Read,   // input reports, read so that CancelRead can end a read that waits
    Write,  // read and write: feature reports
    // No access rights, kept open for feature reports: what is left when
    // another program holds the collection without sharing it (the class
    // driver still takes feature reports through such a handle).
    FeatureOnly,
};

// What is at one index of the interface list.
enum class HidIndex {
    Interface,   // an interface, its path given
    Unreadable,  // an interface whose path could not be had; the list goes on
    End,         // no interface at this index or after it
};

class HidBus {
public:
    virtual ~HidBus() = default;
    // SetupDiGetClassDevsW / SetupDiDestroyDeviceInfoList around one search.
    virtual void BeginEnumeration() = 0;
    virtual void EndEnumeration() = 0;
    virtual HidIndex InterfacePath(int index, std::wstring& path) = 0;
    // Returns a valid handle or HID_HANDLE_INVALID.
    virtual HidHandle Open(const std::wstring& path, HidAccess access) = 0;
    // Only once no read of the handle is waiting: a read is ended first
    // (CancelRead) and the handle closed by the thread that read it.
    virtual void Close(HidHandle handle) = 0;
    virtual bool GetAttributes(HidHandle handle, uint16_t& vendorId, uint16_t& productId) = 0;
    virtual bool GetCaps(HidHandle handle, HidCaps& caps) = 0;
    virtual bool SetFeature(HidHandle handle, const uint8_t* data, size_t length) = 0;
    // One input report, waiting until one comes, the device goes away or the
    // read is cancelled; `got` is the number of bytes read (report id first).
    virtual bool Read(HidHandle handle, uint8_t* data, size_t length, size_t& got) = 0;
    // Ends a read waiting on the handle at once, and makes every later read
    // of it fail at once; from any thread. The handle stays open until it is
    // closed.
    virtual void CancelRead(HidHandle handle) = 0;
    // RegisterDeviceNotificationW for HID interfaces on the main window.
    virtual void RegisterNotifications() = 0;
};

}  // namespace kdx
