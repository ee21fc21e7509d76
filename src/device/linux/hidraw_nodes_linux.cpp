/*
 * Makes the system calls for hidraw nodes and lets another thread end a blocking read. Open pairs
 * each node descriptor with an eventfd kept in cancels_, Read polls both, and CancelRead writes to
 * the eventfd. The mutex guards only the map, so a waiting read does not hold it.
 */
#include "device/linux/hidraw_nodes_linux.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace kdx::linux_hid {

// Closes the eventfds left over; the node descriptors are the business of whoever opened them.
HidrawNodesLinux::~HidrawNodesLinux() {
    for (const auto& entry : cancels_) ::close(entry.second);
}

int HidrawNodesLinux::Open(const std::string& node, bool write) {
    const int fd = ::open(node.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return -errno;
    const int cancel = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (cancel >= 0) {
        std::lock_guard<std::mutex> guard(mutex_);
        cancels_[fd] = cancel;
    }
    return fd;
}

void HidrawNodesLinux::Close(int fd) {
    {
        // The entry goes before the node is closed. The system may give a closed number to the
        // next open at once, and erasing afterwards could remove the new node's entry.
        std::lock_guard<std::mutex> guard(mutex_);
        const auto it = cancels_.find(fd);
        if (it != cancels_.end()) {
            ::close(it->second);
            cancels_.erase(it);
        }
    }
    ::close(fd);
}

bool HidrawNodesLinux::ReportDescriptor(int fd, std::vector<uint8_t>& bytes) {
    int size = 0;
    // The upper bound keeps size within the fixed array of hidraw_report_descriptor, from which it
    // is copied below.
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
        // A signal can interrupt the call before it is done; only that case is tried again.
        result = ::ioctl(fd, HIDIOCSFEATURE(report.size()), report.data());
    } while (result < 0 && errno == EINTR);
    return result >= 0;
}

int HidrawNodesLinux::CancelFd(int fd) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto it = cancels_.find(fd);
    return it == cancels_.end() ? -1 : it->second;
}

long HidrawNodesLinux::Read(int fd, uint8_t* data, size_t length) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {CancelFd(fd), POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR) continue;
        // The cancel is looked at first, so it wins over a report that is ready too. The eventfd
        // is not read, which keeps it readable for later calls.
        if (n < 0 || fds[1].revents) return -1;
        if (fds[0].revents) break;  // readable, or an error (unplugged): the read tells which
    }
    ssize_t n;
    do {
        n = ::read(fd, data, length);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

void HidrawNodesLinux::CancelRead(int fd) {
    const int cancel = CancelFd(fd);
    // An eventfd takes writes of 8 bytes, which are added to its counter; any nonzero value makes
    // it readable.
    const uint64_t one = 1;
    if (cancel >= 0) (void)!::write(cancel, &one, sizeof one);
}

}  // namespace kdx::linux_hid
