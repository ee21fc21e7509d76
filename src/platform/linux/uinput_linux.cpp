/*
 * Carries a uinput virtual device through its life with one system call per step. The caller opens
 * the node, enables event types and codes, gives the identity, creates the device, writes events,
 * then destroys and closes it. The enable and setup steps must come before the creation, because
 * the kernel refuses them afterwards. The requests and writes are repeated when a signal
 * interrupts them.
 */
#include "platform/linux/uinput_linux.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/linux_key_codes.h"

namespace kdx::linux_input {

// The portable table spells these numbers out; they must be the kernel's.
static_assert(LINUX_EV_SYN == EV_SYN && LINUX_EV_KEY == EV_KEY && LINUX_EV_REL == EV_REL);
static_assert(LINUX_SYN_REPORT == SYN_REPORT && LINUX_REL_X == REL_X && LINUX_REL_Y == REL_Y);
static_assert(LINUX_BTN_LEFT == BTN_LEFT && LINUX_BTN_RIGHT == BTN_RIGHT && LINUX_BTN_MIDDLE == BTN_MIDDLE);
static_assert(LINUX_KEY_MUTE == KEY_MUTE && LINUX_BUS_VIRTUAL == BUS_VIRTUAL);

namespace {

// Passes the argument by value, as the bit and create requests expect; Setup has its own loop
// because its request takes a pointer to a structure.
int Ioctl(int fd, unsigned long request, unsigned long argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : 0;
}

}  // namespace

int UinputNodesLinux::Open(const std::string& path) {
    // Non-blocking: a write never waits on a reader; uinput takes events at once.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

int UinputNodesLinux::SetEventBit(int fd, uint16_t type) { return Ioctl(fd, UI_SET_EVBIT, type); }
int UinputNodesLinux::SetKeyBit(int fd, uint16_t code) { return Ioctl(fd, UI_SET_KEYBIT, code); }
int UinputNodesLinux::SetRelBit(int fd, uint16_t code) { return Ioctl(fd, UI_SET_RELBIT, code); }

int UinputNodesLinux::Setup(int fd, const UinputIdentity& identity) {
    uinput_setup setup{};
    setup.id.bustype = identity.bustype;
    setup.id.vendor = identity.vendor;
    setup.id.product = identity.product;
    setup.id.version = identity.version;
    // The structure starts zeroed and at most one byte less than the field is copied, so a long
    // name is cut but still ends in a null.
    std::strncpy(setup.name, identity.name.c_str(), UINPUT_MAX_NAME_SIZE - 1);
    int result;
    do {
        result = ::ioctl(fd, UI_DEV_SETUP, &setup);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : 0;
}

int UinputNodesLinux::Create(int fd) { return Ioctl(fd, UI_DEV_CREATE, 0); }

int UinputNodesLinux::Write(int fd, const UinputEvent* events, size_t count) {
    // The kernel sets the times; uinput takes whole events in one write.
    std::vector<input_event> raw(count);
    for (size_t i = 0; i < count; ++i) {
        raw[i] = input_event{};
        raw[i].type = events[i].type;
        raw[i].code = events[i].code;
        raw[i].value = events[i].value;
    }
    const size_t bytes = raw.size() * sizeof(input_event);
    ssize_t n;
    do {
        n = ::write(fd, raw.data(), bytes);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -errno;
    // A short write means that some events were not taken; it is reported as -EIO and the rest is
    // not sent again, so the caller must treat the batch as incomplete.
    return static_cast<size_t>(n) == bytes ? 0 : -EIO;
}

int UinputNodesLinux::Destroy(int fd) { return Ioctl(fd, UI_DEV_DESTROY, 0); }

// Not repeated on EINTR: Linux frees the descriptor even then, and a second close could hit one
// that another thread has just opened.
void UinputNodesLinux::Close(int fd) { ::close(fd); }

}  // namespace kdx::linux_input
