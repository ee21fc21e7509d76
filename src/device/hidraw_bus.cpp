/*
 * Lists the HID devices sysfs shows and opens, reads and writes them through HidrawNodes.
 * BeginEnumeration rebuilds the list of interfaces, one per top-level collection, and
 * InterfacePath and Open work from that list, so an enumeration has to come first. Open copies the
 * interface into a handle entry; later calls look the handle up under handlesMutex_ and do their
 * device work after letting the mutex go. Read and CancelRead meet in the entry's cancelled flag.
 */
#include "device/hidraw_bus.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "device/device_link.h"
#include "device/hid_descriptor.h"

namespace kdx {

namespace {

namespace fs = std::filesystem;

// The largest report hidraw hands out.
constexpr size_t HIDRAW_MAX_REPORT = 16384;

// Binary, because a report descriptor is raw bytes in which zeros and line ends count. An empty
// file is a success with empty text, so a caller that needs content checks for it.
bool ReadWholeFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// hidraw12 -> 12; -1 for names that are not a node.
long NodeNumber(const std::string& name) {
    static const std::string prefix = "hidraw";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    long n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // The limit is tested before the multiplication: n is at most 1000000 there, so the result
        // is at most 10000009 and fits a 32-bit long.
        if (name[i] < '0' || name[i] > '9' || n > 1000000) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// HID_PHYS without its "/inputN": where the device is plugged in (the USB
// port's path), the same for every interface of one mouse.
std::string PlaceOf(const std::string& uevent) {
    std::istringstream lines(uevent);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 9, "HID_PHYS=") != 0) continue;
        std::string place = line.substr(9);
        const size_t slash = place.rfind("/input");
        // "usb-0000:00:14.0-2/input1" becomes "usb-0000:00:14.0-2", and so does the same device's
        // "/input0". A value without the suffix is kept whole.
        if (slash != std::string::npos) place.erase(slash);
        return place;
    }
    return "";
}

}  // namespace

// The first HID_ID line decides, even when it is malformed. vendorId and productId are written
// only on success.
bool ParseHidId(const std::string& uevent, uint16_t& vendorId, uint16_t& productId) {
    // "HID_ID=bus:vendor:product", each field nothing but 1..8 hexadecimal
    // digits as the kernel writes them: no blanks, signs, "0x" or NUL inside.
    const auto hex = [](const std::string& field, uint32_t& out) {
        if (field.empty() || field.size() > 8) return false;
        out = 0;
        for (char c : field) {
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else return false;
            // Eight digits of four bits just fill the 32 bits, so nothing is shifted out.
            out = out << 4 | static_cast<uint32_t>(digit);
        }
        return true;
    };
    std::istringstream lines(uevent);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 7, "HID_ID=") != 0) continue;
        const std::string value = line.substr(7);
        const size_t first = value.find(':');
        // A missing first colon makes second npos too, so one test covers both. In
        // "0003:000018F8:00000F99" the colons are at 4 and 13: the vendor is the 8 characters from
        // 5, the product the rest from 14. A third colon would land in the product and fail as a
        // digit.
        const size_t second = first == std::string::npos ? first : value.find(':', first + 1);
        if (second == std::string::npos) return false;
        uint32_t bus = 0, vendor = 0, product = 0;
        if (!hex(value.substr(0, first), bus) || !hex(value.substr(first + 1, second - first - 1), vendor) ||
            !hex(value.substr(second + 1), product) || vendor > 0xFFFF || product > 0xFFFF)
            return false;
        vendorId = static_cast<uint16_t>(vendor);
        productId = static_cast<uint16_t>(product);
        return true;
    }
    return false;
}

HidrawBus::HidrawBus(HidrawNodes& nodes, std::string sysfsRoot, std::string devRoot)
    : nodes_(nodes), sysfsRoot_(std::move(sysfsRoot)), devRoot_(std::move(devRoot)) {}

// No lock is taken, so no other thread may still be using the bus; nodes_ is a reference and must
// outlive it.
HidrawBus::~HidrawBus() {
    for (auto& entry : handles_)
        if (entry.second.fd >= 0) nodes_.Close(entry.second.fd);
}

void HidrawBus::BeginEnumeration() {
    interfaces_.clear();
    failures_.clear();
    std::vector<std::pair<long, std::string>> names;
    std::error_code error;
    // A missing or unreadable root sets error and ends the loop, which leaves the list empty
    // instead of throwing.
    for (fs::directory_iterator it(sysfsRoot_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const long number = NodeNumber(name);
        if (number >= 0) names.emplace_back(number, name);
    }
    // Directory order is unspecified, and sorting by name alone would put hidraw10 before hidraw2,
    // so the number comes first in the pair.
    std::sort(names.begin(), names.end());
    for (const auto& entry : names) AddNode(entry.second);
}

void HidrawBus::NoteFailure(const std::string& node, int error) {
    // Repeated attempts that fail alike keep one entry; another errno on the same node gets its
    // own.
    for (const OpenFailure& f : failures_)
        if (f.node == node && f.error == error) return;
    failures_.push_back({node, error});
}

void HidrawBus::AddNode(const std::string& name) {
    const fs::path device = fs::path(sysfsRoot_) / name / "device";
    std::string uevent;
    Interface base;
    if (!ReadWholeFile(device / "uevent", uevent) || !ParseHidId(uevent, base.vendorId, base.productId)) return;
    base.node = devRoot_ + "/" + name;
    base.place = PlaceOf(uevent);

    // sysfs hands out every node's descriptor to everybody, without opening
    // the node: a listing touches no device and needs no access to it. Only
    // a kernel without it has the mouse's node asked.
    std::vector<uint8_t> descriptor;
    std::string bytes;
    bool haveDescriptor = ReadWholeFile(device / "report_descriptor", bytes) && !bytes.empty();
    if (haveDescriptor) {
        descriptor.assign(bytes.begin(), bytes.end());
    } else if (base.vendorId == MOUSE_VENDOR_ID && base.productId == MOUSE_PRODUCT_ID) {
        const int fd = nodes_.Open(base.node, false);
        if (fd >= 0) {
            haveDescriptor = nodes_.ReportDescriptor(fd, descriptor);
            nodes_.Close(fd);
        } else {
            // Open returns -errno, so the sign is turned back for the record.
            NoteFailure(base.node, -fd);
        }
    }

    HidDescriptorInfo info;
    if (!haveDescriptor || !ParseReportDescriptor(descriptor.data(), descriptor.size(), info) ||
        info.collections.empty()) {
        // Still a device on the bus, with nothing known of its collections.
        base.path = Widen(base.node);
        interfaces_.push_back(base);
        return;
    }
    const bool several = info.collections.size() > 1;
    for (size_t i = 0; i < info.collections.size(); ++i) {
        const HidCollectionInfo& c = info.collections[i];
        Interface itf = base;
        // Two collections on /dev/hidraw3 become "/dev/hidraw3#1" and "/dev/hidraw3#2". These are
        // only names for Open to look up; the node it really opens stays in itf.node.
        itf.path = Widen(several ? base.node + "#" + std::to_string(i + 1) : base.node);
        itf.caps.usagePage = c.usagePage;
        itf.caps.usage = c.usage;
        itf.caps.inputReportByteLength = c.inputLength;
        itf.caps.outputReportByteLength = c.outputLength;
        itf.caps.featureReportByteLength = c.featureLength;
        // GetCaps takes a count of 0 to mean that the capabilities are unknown, so a parsed
        // collection needs a nonzero one.
        itf.caps.numberLinkCollectionNodes = 1;
        itf.numberedReports = info.numberedReports;
        itf.sharesNode = several;
        itf.inputReportIds = c.inputReportIds;
        interfaces_.push_back(itf);
    }
}

HidIndex HidrawBus::InterfacePath(int index, std::wstring& path) {
    if (index < 0) return HidIndex::Unreadable;
    if (static_cast<size_t>(index) >= interfaces_.size()) return HidIndex::End;
    path = interfaces_[index].path;
    return HidIndex::Interface;
}

HidHandle HidrawBus::Open(const std::wstring& path, HidAccess access) {
    const auto it = std::find_if(interfaces_.begin(), interfaces_.end(),
                                 [&path](const Interface& itf) { return itf.path == path; });
    if (it == interfaces_.end()) return HID_HANDLE_INVALID;
    int fd = -1;
    // A probe keeps fd at -1, which makes SetFeature and Read refuse the handle, while
    // GetAttributes and GetCaps still answer from the entry.
    if (access != HidAccess::Probe) {
        // hidraw has no open without access rights: a feature-only open is a
        // read-write one.
        fd = nodes_.Open(it->node, access == HidAccess::Write || access == HidAccess::FeatureOnly);
        if (fd < 0) {
            NoteFailure(it->node, -fd);
            return HID_HANDLE_INVALID;
        }
    }
    std::lock_guard<std::mutex> guard(handlesMutex_);
    // Numbers count up and are not handed out again after Close, so a stale handle finds no entry
    // rather than somebody else's.
    const HidHandle handle = nextHandle_++;
    // The interface is copied, so the handle stays valid when the next enumeration clears
    // interfaces_.
    handles_[handle] = {*it, fd};
    return handle;
}

void HidrawBus::Close(HidHandle handle) {
    int fd;
    {
        std::lock_guard<std::mutex> guard(handlesMutex_);
        const auto it = handles_.find(handle);
        if (it == handles_.end()) return;
        fd = it->second.fd;
        // Erased under the lock before the descriptor is closed: of two threads closing the same
        // handle, only one gets the fd.
        handles_.erase(it);
    }
    if (fd >= 0) nodes_.Close(fd);
}

bool HidrawBus::GetAttributes(HidHandle handle, uint16_t& vendorId, uint16_t& productId) {
    std::lock_guard<std::mutex> guard(handlesMutex_);
    const auto it = handles_.find(handle);
    if (it == handles_.end()) return false;
    vendorId = it->second.itf.vendorId;
    productId = it->second.itf.productId;
    return true;
}

bool HidrawBus::GetCaps(HidHandle handle, HidCaps& caps) {
    std::lock_guard<std::mutex> guard(handlesMutex_);
    const auto it = handles_.find(handle);
    if (it == handles_.end() || it->second.itf.caps.numberLinkCollectionNodes == 0) return false;
    caps = it->second.itf.caps;
    return true;
}

bool HidrawBus::SetFeature(HidHandle handle, const uint8_t* data, size_t length) {
    int fd;
    {
        std::lock_guard<std::mutex> guard(handlesMutex_);
        const auto it = handles_.find(handle);
        // An empty report is refused because its first byte has to be the report id.
        if (it == handles_.end() || it->second.fd < 0 || length == 0) return false;
        fd = it->second.fd;
    }
    return nodes_.SetFeature(fd, data, length);
}

void HidrawBus::CancelRead(HidHandle handle) {
    int fd;
    {
        std::lock_guard<std::mutex> guard(handlesMutex_);
        const auto it = handles_.find(handle);
        if (it == handles_.end() || it->second.fd < 0) return;
        // Set before the node's read is woken, so that Read sees it on return. Nothing resets it:
        // to read again, the path must be opened anew.
        it->second.cancelled = true;
        fd = it->second.fd;
    }
    nodes_.CancelRead(fd);
}

bool HidrawBus::Read(HidHandle handle, uint8_t* data, size_t length, size_t& got) {
    got = 0;
    int fd;
    Interface itf;
    // Takes handlesMutex_ itself, which is not recursive, so it must not be called with the lock
    // held. A handle closed meanwhile counts as cancelled.
    auto cancelled = [this, handle] {
        std::lock_guard<std::mutex> guard(handlesMutex_);
        const auto it = handles_.find(handle);
        return it == handles_.end() || it->second.cancelled;
    };
    {
        std::lock_guard<std::mutex> guard(handlesMutex_);
        const auto it = handles_.find(handle);
        if (it == handles_.end() || it->second.fd < 0 || it->second.cancelled) return false;
        fd = it->second.fd;
        itf = it->second.itf;
    }
    // Room for the largest report, whatever length the caller has, so that shortening happens only
    // in the copy below.
    std::vector<uint8_t> report(HIDRAW_MAX_REPORT);
    for (;;) {
        const long n = nodes_.Read(fd, report.data(), report.size());
        // The flag is checked even after a successful read, so a report that arrives along with
        // the cancel is dropped.
        if (n <= 0 || cancelled()) return false;
        const size_t bytes = static_cast<size_t>(n);
        // The first byte tells collections apart only when reports are numbered. The binary search
        // needs inputReportIds in ascending order.
        if (itf.numberedReports && itf.sharesNode &&
            !std::binary_search(itf.inputReportIds.begin(), itf.inputReportIds.end(), report[0]))
            continue;
        // An unnumbered 8-byte report read with length 9 gives a 0, then the 8 bytes, and got is
        // 9. With length 16 the rest of data is zeroed and got is still 9.
        const size_t offset = itf.numberedReports ? 0 : 1;
        for (size_t i = 0; i < length; ++i)
            data[i] = i < offset ? 0 : (i - offset < bytes ? report[i - offset] : 0);
        got = std::min(length, bytes + offset);
        return true;
    }
}

}  // namespace kdx
