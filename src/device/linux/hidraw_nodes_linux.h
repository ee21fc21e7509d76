// The real /dev/hidrawN calls behind HidrawNodes.
#pragma once

#include "device/hidraw_bus.h"

namespace kdx::linux_hid {

class HidrawNodesLinux : public HidrawNodes {
public:
    int Open(const std::string& node, bool write) override;
    void Close(int fd) override;
    bool ReportDescriptor(int fd, std::vector<uint8_t>& bytes) override;
    bool SetFeature(int fd, const uint8_t* data, size_t length) override;
    long Read(int fd, uint8_t* data, size_t length) override;
};

}  // namespace kdx::linux_hid
