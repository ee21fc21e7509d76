#include "platform/uinput_output.h"

#include <vector>

#include "platform/linux_key_codes.h"

namespace kdx {

// Ids of its own, not the mouse's: rules and hardware-database entries that
// match the KORVIX3 must not apply to the virtual device.
const UinputIdentity UinputOutput::IDENTITY{"KDX_Lumo virtual input", LINUX_BUS_VIRTUAL, 0, 0, 1};

UinputOutput::UinputOutput(UinputNodes& nodes, std::function<void(uint8_t)> unmapped)
    : nodes_(nodes), unmapped_(std::move(unmapped)) {}

UinputOutput::~UinputOutput() { Destroy(); }

int UinputOutput::Create(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (fd_ >= 0) return 0;
    const int fd = nodes_.Open(path);
    if (fd < 0) return -fd;

    std::set<uint16_t> codes;
    size_t count = 0;
    const LinuxKeyMapping* table = LinuxKeyTable(count);
    for (size_t i = 0; i < count; ++i) codes.insert(table[i].code);
    int result = nodes_.SetEventBit(fd, LINUX_EV_KEY);
    for (auto it = codes.begin(); result == 0 && it != codes.end(); ++it) result = nodes_.SetKeyBit(fd, *it);
    // Declared, never moved: desktops take button presses only from a device
    // that has a pointer's axes, and count the device a mouse by them.
    if (result == 0) result = nodes_.SetEventBit(fd, LINUX_EV_REL);
    if (result == 0) result = nodes_.SetRelBit(fd, LINUX_REL_X);
    if (result == 0) result = nodes_.SetRelBit(fd, LINUX_REL_Y);
    if (result == 0) result = nodes_.Setup(fd, IDENTITY);
    if (result == 0) result = nodes_.Create(fd);
    if (result != 0) {
        nodes_.Close(fd);
        return -result;
    }
    fd_ = fd;
    return 0;
}

void UinputOutput::Destroy() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (fd_ < 0) return;
    nodes_.Destroy(fd_);
    nodes_.Close(fd_);
    fd_ = -1;
}

bool UinputOutput::Created() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return fd_ >= 0;
}

void UinputOutput::Send(const UinputEvent* events, size_t count) {
    std::lock_guard<std::mutex> guard(mutex_);
    // A failed write is not retried: the key it carried is lost, as a failed
    // keybd_event is on Windows.
    if (fd_ >= 0) nodes_.Write(fd_, events, count);
}

void UinputOutput::Skip(uint8_t virtualKey) {
    bool first;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        first = skipped_.insert(virtualKey).second;
    }
    if (first && unmapped_) unmapped_(virtualKey);
}

void UinputOutput::Key(uint8_t virtualKey, uint8_t, uint32_t flags) {
    const uint16_t code = LinuxKeyCodeOf(virtualKey);
    if (code == 0) {
        Skip(virtualKey);
        return;
    }
    const UinputEvent events[] = {{LINUX_EV_KEY, code, (flags & KEY_UP) ? 0 : 1},
                                  {LINUX_EV_SYN, LINUX_SYN_REPORT, 0}};
    Send(events, 2);
}

void UinputOutput::Mouse(uint32_t flags) {
    struct Bit {
        uint32_t flag;
        uint16_t code;
        int32_t value;
    };
    static constexpr Bit kBits[] = {{MOUSE_LEFT_DOWN, LINUX_BTN_LEFT, 1},     {MOUSE_LEFT_UP, LINUX_BTN_LEFT, 0},
                                    {MOUSE_RIGHT_DOWN, LINUX_BTN_RIGHT, 1},   {MOUSE_RIGHT_UP, LINUX_BTN_RIGHT, 0},
                                    {MOUSE_MIDDLE_DOWN, LINUX_BTN_MIDDLE, 1}, {MOUSE_MIDDLE_UP, LINUX_BTN_MIDDLE, 0}};
    std::vector<UinputEvent> events;
    for (const Bit& b : kBits)
        if (flags & b.flag) events.push_back({LINUX_EV_KEY, b.code, b.value});
    if (events.empty()) return;
    events.push_back({LINUX_EV_SYN, LINUX_SYN_REPORT, 0});
    Send(events.data(), events.size());
}

uint32_t UinputOutput::MapVirtualKey(uint32_t) { return 0; }

}  // namespace kdx
