// The HID bus as Linux shows it: /dev/hidrawN nodes, found through sysfs
// (/sys/class/hidraw/hidrawN/device/uevent names the vendor and product), each
// node one USB HID interface whose report descriptor may hold several
// top-level collections. Every top-level collection is one interface of this
// bus, so that discovery sees the same collections it sees on Windows: a node
// with one collection is its own path, a node with several gives
// "/dev/hidrawN#K" for its K-th (1-based).
//
// The node calls sit behind HidrawNodes and the sysfs root is a parameter, so
// that tests supply a fake tree and fake nodes; the real calls are in
// device/linux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "device/hid_port.h"

namespace kdx {

class HidrawNodes {
public:
    virtual ~HidrawNodes() = default;
    // A descriptor (>= 0) or -errno. Read-only unless `write`.
    virtual int Open(const std::string& node, bool write) = 0;
    virtual void Close(int fd) = 0;
    // HIDIOCGRDESCSIZE + HIDIOCGRDESC.
    virtual bool ReportDescriptor(int fd, std::vector<uint8_t>& bytes) = 0;
    // HIDIOCSFEATURE; data[0] is the report id.
    virtual bool SetFeature(int fd, const uint8_t* data, size_t length) = 0;
    // One input report, blocking: bytes read, or -1.
    virtual long Read(int fd, uint8_t* data, size_t length) = 0;
    // Ends a Read of fd that waits, and every later one, at once with -1;
    // from any thread. Nodes whose reads never wait need not.
    virtual void CancelRead(int fd) { (void)fd; }
};

class HidrawBus : public HidBus {
public:
    static constexpr const char* SYSFS_ROOT = "/sys/class/hidraw";
    static constexpr const char* DEV_ROOT = "/dev";

    // One top-level collection of one node, as the last enumeration found it.
    struct Interface {
        std::wstring path;
        std::string node;  // /dev/hidrawN
        std::string place;  // where it is plugged in (HID_PHYS without "/inputN"); may be empty
        uint16_t vendorId = 0, productId = 0;
        HidCaps caps;
        bool numberedReports = false;
        bool sharesNode = false;             // other collections on the same node
        std::vector<uint8_t> inputReportIds;  // to tell its reports from theirs
    };
    // A node of the mouse that could not be opened, with the errno of the open.
    struct OpenFailure {
        std::string node;
        int error;
    };

    HidrawBus(HidrawNodes& nodes, std::string sysfsRoot = SYSFS_ROOT, std::string devRoot = DEV_ROOT);
    ~HidrawBus() override;

    // Reads sysfs once: every hidrawN in number order, its HID_ID, HID_PHYS
    // and report descriptor (sysfs's report_descriptor). No node is opened,
    // but the mouse's when sysfs has no descriptor for it.
    void BeginEnumeration() override;
    void EndEnumeration() override {}
    HidIndex InterfacePath(int index, std::wstring& path) override;
    // A probe opens nothing (attributes and capabilities come from the
    // enumeration), so that a node the user may not open still shows up as
    // the mouse; reads and writes open the node.
    HidHandle Open(const std::wstring& path, HidAccess access) override;
    void Close(HidHandle handle) override;
    bool GetAttributes(HidHandle handle, uint16_t& vendorId, uint16_t& productId) override;
    bool GetCaps(HidHandle handle, HidCaps& caps) override;
    bool SetFeature(HidHandle handle, const uint8_t* data, size_t length) override;
    // Reports of the node's other collections are skipped; a device that
    // numbers no reports gets the 0 in byte 0 that Windows puts there.
    bool Read(HidHandle handle, uint8_t* data, size_t length, size_t& got) override;
    void CancelRead(HidHandle handle) override;
    void RegisterNotifications() override {}

    const std::vector<Interface>& Interfaces() const { return interfaces_; }
    // Opens of the mouse's nodes that failed, since the last enumeration.
    const std::vector<OpenFailure>& OpenFailures() const { return failures_; }

private:
    struct OpenHandle {
        Interface itf;
        int fd;  // -1 for a probe
        bool cancelled = false;
    };
    void AddNode(const std::string& name);
    void NoteFailure(const std::string& node, int error);

    HidrawNodes& nodes_;
    std::string sysfsRoot_, devRoot_;
    std::vector<Interface> interfaces_;
    std::vector<OpenFailure> failures_;
    // The handles are opened and closed by one thread (discovery, the
    // listener closing a read handle) while another reads or writes through
    // theirs: the map is shared, the blocking read is not done under it.
    std::mutex handlesMutex_;
    std::map<HidHandle, OpenHandle> handles_;
    HidHandle nextHandle_ = 0x10;
};

// "0003:000018F8:00000F99" (bus:vendor:product) from a uevent's text: each
// field 1..8 hexadecimal digits and nothing else, or it is not read.
bool ParseHidId(const std::string& uevent, uint16_t& vendorId, uint16_t& productId);

}  // namespace kdx
