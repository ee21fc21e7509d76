// A HID bus holding the KORVIX3 mouse as plain data, for tests, benchmarks and
// the demo mode of the Windows program. The mouse does what the program relies
// on and nothing more: it records every feature report, remembers each
// button's device function, answers a click with the activation report or the
// button's own report, and can be unplugged and plugged back in.
//
// The bus treats the program as Windows' HID class driver does, never more
// kindly: every open read handle has its own ring of input reports (32 by
// default; the oldest goes when it is full) and each report is copied into
// every one of them; a report that comes while no read handle is open is
// lost; a read ends only with a report, a cancel or the device going away; a
// collection that another program holds refuses a read-write open but not
// one without access rights. What the program does that Windows would not
// survive (closing a handle while another thread's read on it waits, which
// blocks there; closing a handle twice) is recorded as a fault.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
    static constexpr size_t INPUT_BUFFERS = 32;  // HidD_SetNumInputBuffers' default

    // What sits on the bus. Tests change one thing of the default.
    struct Layout {
        int otherInterfacesBefore = DEFAULT_OTHER_INTERFACES;  // keyboards and the like
        bool writeCollectionFirst = false;  // enumerate 0xFF01 before 0xFF00
        std::wstring pathPrefix = L"\\\\?\\hid#vid_18f8&pid_0f99";
        bool startsPlugged = true;  // false: absent until Plug
    };

    enum class Change { Arrived, Removed };
    // Called outside the mouse's lock, once per interface that came or went,
    // on the thread that made the change.
    using Notifier = std::function<void(Change change, const std::wstring& interfacePath)>;
    // Called under the mouse's lock with each feature report's line.
    using ReportLog = std::function<void(const std::string& line)>;

    // An open handle as the class driver counts it.
    struct HandleInfo {
        HidHandle handle;
        int mouse;  // 1 or 2; 0: another device
        HidAccess access;
        uint16_t usagePage;
        size_t buffered;  // input reports waiting in its ring
    };

    SimulatedMouse();
    explicit SimulatedMouse(Layout layout);
    ~SimulatedMouse() override;

    // HidBus
    void BeginEnumeration() override {}
    void EndEnumeration() override {}
    HidIndex InterfacePath(int index, std::wstring& path) override;
    HidHandle Open(const std::wstring& path, HidAccess access) override;
    void Close(HidHandle handle) override;
    bool GetAttributes(HidHandle handle, uint16_t& vendorId, uint16_t& productId) override;
    bool GetCaps(HidHandle handle, HidCaps& caps) override;
    bool SetFeature(HidHandle handle, const uint8_t* data, size_t length) override;
    bool Read(HidHandle handle, uint8_t* data, size_t length, size_t& got) override;
    void CancelRead(HidHandle handle) override;
    void RegisterNotifications() override;

    // The user and the cable; `mouse` 1 is the KORVIX3 the bus starts with,
    // 2 the one AddSecondMouse adds.
    // Button 1..8 as the program numbers them; false when nothing was sent.
    bool Click(int button, int mouse = 1);
    void InjectInput(const ReportBytes& report, int mouse = 1);
    void Unplug(int mouse = 1);
    void Plug(int mouse = 1);
    // The mouse starts again without the system telling anyone (a removal
    // and arrival the program never heard of): the handles open on it are
    // dead and it has lost its configuration.
    void ResetSilently(int mouse = 1);
    // Wakes every blocked reader for good (tests end their listener threads).
    void Shutdown();

    // What other programs and the system do. Another program holds the
    // feature collections without sharing them (false: lets go).
    void HoldFeatureCollection(bool held);
    // Only the input collection of the first mouse is there (its feature
    // collection's interface goes, as when its driver did not start); false
    // brings it back. Each change is notified.
    void SetHalf(bool half);
    // `count` more interfaces of other devices, enumerated before the mice.
    void Crowd(int count);
    // A second KORVIX3, plugged in; its collections are enumerated between
    // those of the first (so that taking them in order would mix the two).
    void AddSecondMouse();
    // The next `count` feature reports are refused.
    void RefuseFeatureReports(int count);

    void SetNotifier(Notifier notifier);
    void SetReportLog(ReportLog log);

    // What the mouse has seen.
    std::vector<ReportBytes> FeatureReports(int mouse = 1) const;
    void ClearReports();
    // Device function last given to the button with this physical id (0 if none).
    uint8_t DeviceFunctionOf(uint8_t physicalId, int mouse = 1) const;
    bool ActivationPending(int mouse = 1) const;
    bool Plugged(int mouse = 1) const;
    int RegisterCount() const;
    // Whether a handle was opened and not closed yet (a dead one too).
    bool IsOpen(HidHandle handle) const;
    std::vector<HandleInfo> OpenHandles() const;
    // The mouse a handle is open on: 1, 2, or 0 (another device, or none).
    int MouseOf(HidHandle handle) const;
    // Input reports waiting in the rings of every open read handle.
    size_t PendingInput() const;
    // One line for each thing Windows would not have let pass.
    std::vector<std::string> Faults() const;
    // Paths of a mouse's interfaces in enumeration order.
    std::vector<std::wstring> MousePaths(int mouse = 1) const;
    std::wstring ReadCollectionPath(int mouse = 1) const;
    std::wstring WriteCollectionPath(int mouse = 1) const;
    int InterfaceCount() const;

private:
    struct Interface {
        std::wstring path;
        uint16_t vendorId, productId;
        HidCaps caps;
        int mouse;  // 0: another device
        bool present = true;
    };
    struct Mouse {
        bool plugged = true;
        uint64_t generation = 1;  // handles of an earlier plug-in stay dead
        std::vector<ReportBytes> featureReports;
        std::map<uint8_t, uint8_t> deviceFunctions;
        bool activationPending = false;
    };
    struct OpenHandle {
        std::shared_ptr<Interface> itf;
        HidAccess access;
        uint64_t generation;
        std::deque<ReportBytes> input;
        bool cancelled = false;
        bool closed = false;
        int readsWaiting = 0;
        std::thread::id reader;
    };
    using HandlePtr = std::shared_ptr<OpenHandle>;

    void AddMouse(const Layout& layout, int mouse, const std::wstring& instance);
    Mouse* MouseNumbered(int mouse);
    const Mouse* MouseNumbered(int mouse) const;
    bool Visible(const Interface& itf) const;
    HandlePtr Lookup(HidHandle handle) const;  // nullptr when not open or dead
    bool Alive(const OpenHandle& h) const;
    void Deliver(const ReportBytes& report, int mouse);
    std::vector<std::wstring> PathsOf(int mouse, bool (*which)(const Interface&)) const;
    void Notify(Change change, const std::vector<std::wstring>& paths);

    mutable std::mutex mutex_;
    std::condition_variable inputReady_;
    std::vector<std::shared_ptr<Interface>> interfaces_;  // enumeration order
    std::vector<Mouse> mice_;
    std::map<HidHandle, HandlePtr> handles_;
    HidHandle nextHandle_ = 0x100;
    bool shutdown_ = false;
    bool featureHeld_ = false;
    int refusals_ = 0;
    int crowded_ = 0;
    std::vector<std::string> faults_;
    int registerCount_ = 0;
    Notifier notifier_;
    ReportLog log_;
    std::mutex notifyMutex_;  // keeps notifications of plug and unplug in order
};

// The control port's line protocol: one command line in, the reply lines out,
// the last one always ".". M is the mouse (1, the default, or 2).
//   reports [M] | clear | click B [M] | input HH HH ... | unplug [M] | plug [M]
//   hold-feature [off] | half | whole | crowd N | second | refuse N
//   handles (one line per open handle, then "N open") | faults
std::vector<std::string> HandleControlLine(SimulatedMouse& mouse, const std::string& line);

}  // namespace kdx
