// The real /dev/uinput calls behind UinputNodes.
#pragma once

#include "platform/uinput_output.h"

namespace kdx::linux_input {

// Holds no state, so one object can serve several descriptors. Results are 0 or a negative errno,
// except that Open gives the descriptor itself, which the caller owns until it passes it to Close.
class UinputNodesLinux : public UinputNodes {
public:
    int Open(const std::string& path) override;
    int SetEventBit(int fd, uint16_t type) override;
    int SetKeyBit(int fd, uint16_t code) override;
    int SetRelBit(int fd, uint16_t code) override;
    int Setup(int fd, const UinputIdentity& identity) override;
    int Create(int fd) override;
    int Write(int fd, const UinputEvent* events, size_t count) override;
    int Destroy(int fd) override;
    void Close(int fd) override;
};

}  // namespace kdx::linux_input
