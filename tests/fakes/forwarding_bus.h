// A HID bus that hands every call to another one; tests derive from it to
// watch or change the few calls they are about.
#pragma once

#include <atomic>

#include "device/hid_port.h"

namespace kdx::fakes {

class ForwardingBus : public HidBus {
public:
    explicit ForwardingBus(HidBus& inner) : inner_(inner) {}
    void BeginEnumeration() override { inner_.BeginEnumeration(); }
    void EndEnumeration() override { inner_.EndEnumeration(); }
    HidIndex InterfacePath(int index, std::wstring& path) override { return inner_.InterfacePath(index, path); }
    HidHandle Open(const std::wstring& path, HidAccess access) override { return inner_.Open(path, access); }
    void Close(HidHandle handle) override { inner_.Close(handle); }
    bool GetAttributes(HidHandle h, uint16_t& v, uint16_t& p) override { return inner_.GetAttributes(h, v, p); }
    bool GetCaps(HidHandle h, HidCaps& caps) override { return inner_.GetCaps(h, caps); }
    bool SetFeature(HidHandle h, const uint8_t* d, size_t n) override { return inner_.SetFeature(h, d, n); }
    bool Read(HidHandle h, uint8_t* d, size_t n, size_t& got) override { return inner_.Read(h, d, n, got); }
    void CancelRead(HidHandle h) override { inner_.CancelRead(h); }
    void RegisterNotifications() override { inner_.RegisterNotifications(); }

protected:
    HidBus& inner_;
};

// Counts the reads started: each one a wake-up of the reader.
class ReadCountingBus : public ForwardingBus {
public:
    using ForwardingBus::ForwardingBus;
    bool Read(HidHandle h, uint8_t* d, size_t n, size_t& got) override {
        ++reads;
        return inner_.Read(h, d, n, got);
    }
    std::atomic<int> reads{0};
};

}  // namespace kdx::fakes
