// The real /dev/hidrawN calls behind HidrawNodes.
#pragma once

#include <map>
#include <mutex>

#include "device/hidraw_bus.h"

namespace kdx::linux_hid {

class HidrawNodesLinux : public HidrawNodes {
public:
    ~HidrawNodesLinux() override;
    int Open(const std::string& node, bool write) override;
    void Close(int fd) override;
    bool ReportDescriptor(int fd, std::vector<uint8_t>& bytes) override;
    bool SetFeature(int fd, const uint8_t* data, size_t length) override;
    // Waits for the node or its cancel, whichever comes first.
    long Read(int fd, uint8_t* data, size_t length) override;
    void CancelRead(int fd) override;

protected:
    // An eventfd that becomes readable (for good) once a read of fd is
    // cancelled; -1 when fd has none.
    int CancelFd(int fd) const;

private:
    mutable std::mutex mutex_;
    std::map<int, int> cancels_;  // node descriptor -> its cancel's eventfd
};

}  // namespace kdx::linux_hid
