// Synthesised input on Linux: a virtual keyboard-and-mouse device made
// through /dev/uinput. It declares only the keys and buttons the program may
// send (the virtual-key table) and writes each call of the InputPort as its
// input events followed by one SYN_REPORT, so that every step reaches the
// applications whole.
//
// The system calls sit behind UinputNodes so that tests watch what would be
// written; the real ones are in platform/linux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "platform/ports.h"

namespace kdx {

// struct input_event without its time, which the kernel fills in.
struct UinputEvent {
    uint16_t type;
    uint16_t code;
    int32_t value;
    bool operator==(const UinputEvent& o) const { return type == o.type && code == o.code && value == o.value; }
};

// struct uinput_setup.
struct UinputIdentity {
    std::string name;
    uint16_t bustype = 0, vendor = 0, product = 0, version = 0;
};

// Each call returns 0 or -errno (Open: a descriptor >= 0 or -errno).
class UinputNodes {
public:
    virtual ~UinputNodes() = default;
    virtual int Open(const std::string& path) = 0;
    virtual int SetEventBit(int fd, uint16_t type) = 0;  // UI_SET_EVBIT
    virtual int SetKeyBit(int fd, uint16_t code) = 0;    // UI_SET_KEYBIT
    virtual int SetRelBit(int fd, uint16_t code) = 0;    // UI_SET_RELBIT
    virtual int Setup(int fd, const UinputIdentity& identity) = 0;  // UI_DEV_SETUP
    virtual int Create(int fd) = 0;                                 // UI_DEV_CREATE
    // The events in one write.
    virtual int Write(int fd, const UinputEvent* events, size_t count) = 0;
    virtual int Destroy(int fd) = 0;  // UI_DEV_DESTROY
    virtual void Close(int fd) = 0;
};

class UinputOutput : public InputPort {
public:
    static constexpr const char* DEFAULT_PATH = "/dev/uinput";
    static const UinputIdentity IDENTITY;

    // `unmapped` hears once of each virtual key that has no Linux code (the
    // key is skipped); called without the output's lock held.
    explicit UinputOutput(UinputNodes& nodes, std::function<void(uint8_t virtualKey)> unmapped = nullptr);
    ~UinputOutput() override;

    // Opens the node and creates the device; 0 or the errno of the step that
    // failed (ENOENT: no such node, EACCES: no permission).
    int Create(const std::string& path = DEFAULT_PATH);
    // Removes the device (the kernel lets go of whatever it still holds);
    // later input is dropped.
    void Destroy();
    bool Created() const;

    void Key(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) override;
    void Mouse(uint32_t flags) override;
    // Scan codes mean nothing to uinput: 0 for every key.
    uint32_t MapVirtualKey(uint32_t virtualKey) override;

private:
    void Send(const UinputEvent* events, size_t count);
    void Skip(uint8_t virtualKey);

    UinputNodes& nodes_;
    std::function<void(uint8_t)> unmapped_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::set<uint8_t> skipped_;
};

}  // namespace kdx
