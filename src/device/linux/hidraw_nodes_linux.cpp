#include "device/linux/hidraw_nodes_linux.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace kdx::linux_hid {

int HidrawNodesLinux::Open(const std::string& node, bool write) {
    const int fd = ::open(node.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

void HidrawNodesLinux::Close(int fd) { ::close(fd); }

bool HidrawNodesLinux::ReportDescriptor(int fd, std::vector<uint8_t>& bytes) {
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size < 0 || size > HID_MAX_DESCRIPTOR_SIZE) return false;
    hidraw_report_descriptor descriptor{};
    descriptor.size = static_cast<__u32>(size);
    if (::ioctl(fd, HIDIOCGRDESC, &descriptor) < 0) return false;
    bytes.assign(descriptor.value, descriptor.value + size);
    return true;
}

bool HidrawNodesLinux::SetFeature(int fd, const uint8_t* data, size_t length) {
    // The ioctl takes a writable buffer; the report is copied, not changed.
    std::vector<uint8_t> report(data, data + length);
    int result;
    do {
        result = ::ioctl(fd, HIDIOCSFEATURE(report.size()), report.data());
    } while (result < 0 && errno == EINTR);
    return result >= 0;
}

long HidrawNodesLinux::Read(int fd, uint8_t* data, size_t length) {
    ssize_t n;
    do {
        n = ::read(fd, data, length);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

}  // namespace kdx::linux_hid
