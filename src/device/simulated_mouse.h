// A HID bus holding the KORVIX3 mouse as plain data, for tests, benchmarks and
// the demo mode of the Windows program. The mouse does what the program relies
// on and nothing more: it records every feature report, remembers each
// button's device function, answers a click with the activation report or the
// button's own report, and can be unplugged and plugged back in.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "device/hid_port.h"

namespace kdx {

using ReportBytes = std::vector<uint8_t>;

// "07 10 01 01": the first four bytes, two-digit upper-case hex, single spaces.
std::string FormatReportLine(const uint8_t* data, size_t length);

class SimulatedMouse : public HidBus {
public:
    static constexpr uint16_t FEATURE_LENGTH = 9;
    static constexpr uint16_t INPUT_LENGTH = 9;
    static constexpr int DEFAULT_OTHER_INTERFACES = 3;

    // What sits on the bus. Tests change one thing of the default.
    struct Layout {
        int otherInterfacesBefore = DEFAULT_OTHER_INTERFACES;  // keyboards and the like
        bool writeCollectionFirst = false;  // enumerate 0xFF01 before 0xFF00
        std::wstring pathPrefix = L"\\\\?\\hid#vid_18f8&pid_0f99";
        bool startsPlugged = true;  // false: absent until Plug
    };

    enum class Change { Arrived, Removed };
    // Called outside the mouse's lock, once per interface of the mouse, on the
    // thread that plugged or unplugged.
    using Notifier = std::function<void(Change change, const std::wstring& interfacePath)>;
    // Called under the mouse's lock with each feature report's line.
    using ReportLog = std::function<void(const std::string& line)>;

    SimulatedMouse();
    explicit SimulatedMouse(Layout layout);
    ~SimulatedMouse() override;

    // HidBus
    void BeginEnumeration() override {}
    void EndEnumeration() override {}
    bool InterfacePath(int index, std::wstring& path) override;
    HidHandle Open(const std::wstring& path, HidAccess access) override;
    void Close(HidHandle handle) override;
    bool GetAttributes(HidHandle handle, uint16_t& vendorId, uint16_t& productId) override;
    bool GetCaps(HidHandle handle, HidCaps& caps) override;
    bool SetFeature(HidHandle handle, const uint8_t* data, size_t length) override;
    bool Read(HidHandle handle, uint8_t* data, size_t length) override;
    void RegisterNotifications() override;

    // The user and the cable.
    // Button 1..8 as the program numbers them; false when nothing was sent.
    bool Click(int button);
    void InjectInput(const ReportBytes& report);
    void Unplug();
    void Plug();
    // Wakes every blocked reader for good (tests end their listener threads).
    void Shutdown();

    void SetNotifier(Notifier notifier);
    void SetReportLog(ReportLog log);

    // What the mouse has seen.
    std::vector<ReportBytes> FeatureReports() const;
    void ClearReports();
    // Device function last given to the button with this physical id (0 if none).
    uint8_t DeviceFunctionOf(uint8_t physicalId) const;
    bool ActivationPending() const;
    bool Plugged() const;
    int RegisterCount() const;
    // Whether a handle was opened and not closed yet (a dead one too).
    bool IsOpen(HidHandle handle) const;
    size_t PendingInput() const;
    // Paths of the mouse's interfaces in enumeration order.
    std::vector<std::wstring> MousePaths() const;
    std::wstring ReadCollectionPath() const;
    std::wstring WriteCollectionPath() const;
    int InterfaceCount() const;

private:
    struct Interface {
        std::wstring path;
        uint16_t vendorId, productId;
        HidCaps caps;
        bool isMouse;
    };
    struct OpenHandle {
        int interfaceIndex;
        HidAccess access;
        uint64_t generation;  // handles of an unplugged mouse stay dead
    };

    const OpenHandle* Lookup(HidHandle handle) const;  // nullptr when bad
    bool HandleAlive(const OpenHandle& h) const;
    void Notify(Change change);

    mutable std::mutex mutex_;
    std::condition_variable inputReady_;
    std::vector<Interface> interfaces_;
    std::map<HidHandle, OpenHandle> handles_;
    HidHandle nextHandle_ = 0x100;
    bool plugged_ = true;
    bool shutdown_ = false;
    uint64_t generation_ = 1;
    std::vector<ReportBytes> featureReports_;
    std::map<uint8_t, uint8_t> deviceFunctions_;
    bool activationPending_ = false;
    std::deque<ReportBytes> input_;
    int registerCount_ = 0;
    Notifier notifier_;
    ReportLog log_;
    std::mutex notifyMutex_;  // keeps notifications of plug and unplug in order
};

// The control port's line protocol: one command line in, the reply lines out,
// the last one always ".".
//   reports | clear | click B | input HH HH ... | unplug | plug
std::vector<std::string> HandleControlLine(SimulatedMouse& mouse, const std::string& line);

}  // namespace kdx
