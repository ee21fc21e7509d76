/*
 * Gives the device verbs one Program wired to a HID bus and turns what goes wrong on the way into
 * a message on io.err. OpenMouse looks at the bus twice: Collections probes it to learn what is
 * there, so that a failure can be explained, and only then does the program's discovery open the
 * real handles. Those stay in the Program until the destructor closes them on the same bus. The
 * lent bus is shared by the whole process and read once, in the constructor, so it has to be set
 * before a session is made. DescribeInputReport needs no session, just a report and a profile.
 */
#include "device_session.h"

#include <cerrno>
#include <cstring>

#include "base/utf8.h"
#include "config/config_store.h"
#include "device/device_link.h"
#include "device/discovery.h"
#include "device/hidraw_bus.h"

#ifdef _WIN32
#include "device/win32/hid_win32.h"
#else
#include "device/linux/hidraw_nodes_linux.h"
#endif

namespace kdx::ctl {

namespace {

HidBus* gLentBus = nullptr;
long gWatchLimit = -1;

// Both ends are valid: a CurConfig of 7 is loaded, -1 and 8 are refused.
constexpr long long LOWEST_PROFILE = 0;
constexpr long long HIGHEST_PROFILE = 7;

std::unique_ptr<HidBus> MakeSystemBus() {
#ifdef _WIN32
    return std::make_unique<win::HidWin32Bus>();
#else
    // Static, so that the nodes outlive the bus built over them; each bus made here shares them.
    static linux_hid::HidrawNodesLinux nodes;
    return std::make_unique<HidrawBus>(nodes);
#endif
}

// Null means the host has nothing to do for the code. DPI steps and macros have no case here
// because DescribeInputReport sorts them out before it asks.
const char* WhatHostDoes(int32_t code) {
    switch (code) {
    case FN_MUTE: return "volume mute";
    case FN_COPY: return "copy (Ctrl+C)";
    case FN_PASTE: return "paste (Ctrl+V)";
    case FN_SELECT_ALL: return "select all (Ctrl+A)";
    case FN_UNDO: return "undo (Ctrl+Z)";
    case FN_CLOSE_WINDOW: return "close the window (Alt+F4)";
    case FN_MY_COMPUTER: return "open Computer";
    case FN_LOCK: return "lock the workstation";
    case FN_CALCULATOR: return "start calc.exe";
    case FN_COMMAND_PROMPT: return "start cmd.exe";
    case FN_NEXT_PROFILE: return "next profile";
    default: return nullptr;
    }
}

}  // namespace

void LendBus(HidBus* bus) { gLentBus = bus; }
void SetWatchLimit(long reports) { gWatchLimit = reports; }
long WatchLimit() { return gWatchLimit; }

DeviceSession::DeviceSession(const char* verb, Io io, HidBus* systemBus)
    : verb_(verb), io_(io), program_(std::make_unique<Program>()) {
    // A lent bus wins even over the one the caller passes, so a test also reaches code that brings
    // its own. bus_ never owns what it points to; ownBus_ is filled in the last case alone.
    if (gLentBus) {
        bus_ = gLentBus;
    } else if (systemBus) {
        bus_ = systemBus;
    } else {
        ownBus_ = MakeSystemBus();
        bus_ = ownBus_.get();
    }
    // The program's own code reaches the bus and the files through these ports, so they are filled
    // before anything is called on it.
    program_->ports.hid = bus_;
    program_->ports.files = &FilesOf(io);
}

// The handles are closed while the bus still lives: ownBus_ is declared before program_ and so is
// destroyed after it, and both go after this body. Each handle is tested by itself, as a session
// may hold one, both or neither.
DeviceSession::~DeviceSession() {
    DeviceLink& device = program_->device;
    if (IsValidHandle(device.readHandle)) bus_->Close(device.readHandle);
    if (IsValidHandle(device.writeHandle)) bus_->Close(device.writeHandle);
}

std::vector<MouseCollection> DeviceSession::Collections() {
    std::vector<MouseCollection> found;
    HidBus& bus = *bus_;
    bus.BeginEnumeration();
    for (int index = 0;; ++index) {
        std::wstring path;
        const HidIndex at = bus.InterfacePath(index, path);
        if (at == HidIndex::End) break;
        // An interface that cannot be read leaves a gap in the numbering; only End finishes the
        // list.
        if (at == HidIndex::Unreadable) continue;
        const HidHandle probe = bus.Open(path, HidAccess::Probe);
        if (!IsValidHandle(probe)) continue;
        uint16_t vendorId = 0, productId = 0;
        if (bus.GetAttributes(probe, vendorId, productId) && vendorId == MOUSE_VENDOR_ID &&
            productId == MOUSE_PRODUCT_ID) {
            MouseCollection c{path, HidCaps{}};
            // The collection is listed whether or not this succeeds, so that OpenMouse can tell a
            // mouse with unknown collections from no mouse at all.
            bus.GetCaps(probe, c.caps);
            found.push_back(c);
        }
        bus.Close(probe);
    }
    bus.EndEnumeration();
    return found;
}

bool DeviceSession::LoadProfile(const std::string& config, int number) {
    configFile_ = WideArg(config);
    if (!IsReadable(io_, configFile_)) {
        std::fprintf(io_.err, "kdxctl %s: cannot read %s\n", verb_, config.c_str());
        return false;
    }
    // Only a number that comes from the file is checked against the range; one named by the caller
    // is used as given.
    if (number < 0) {
        number = ReadCurrentProfileNumber(*program_, configFile_);
        if (number < LOWEST_PROFILE || number > HIGHEST_PROFILE) {
            std::fprintf(io_.err, "kdxctl %s: [Init] CurConfig of %s is %d, not a profile (0..7); name one\n", verb_,
                         config.c_str(), number);
            return false;
        }
    }
    program_->config.currentProfile = number;
    // Qualified with kdx::, since the plain name would find this method and not the program's
    // function.
    if (!kdx::LoadProfile(*program_, configFile_, number, false)) {
        std::fprintf(io_.err, "kdxctl %s: cannot read %s\n", verb_, config.c_str());
        return false;
    }
    return true;
}

void DeviceSession::TellNoMouse() {
    std::fprintf(io_.err,
                 "kdxctl %s: no KORVIX3 found (USB vendor 18F8, product 0F99); plug the mouse in and try again\n",
                 verb_);
}

bool DeviceSession::TellOpenFailures() {
    auto* hidraw = dynamic_cast<HidrawBus*>(bus_);
    // Only the hidraw bus keeps a record of failed opens. On another bus the cast gives null, and
    // the false lets the caller print its own, more general message.
    if (!hidraw || hidraw->OpenFailures().empty()) return false;
    for (const HidrawBus::OpenFailure& f : hidraw->OpenFailures()) {
        if (f.error == EACCES || f.error == EPERM) {
            std::fprintf(io_.err,
                         "kdxctl %s: no permission to open %s, a node of the KORVIX3.\n"
                         "  Install the udev rule that gives the logged-in user access to the mouse:\n"
                         "    sudo install -m 644 packaging/linux/70-korvix3.rules /etc/udev/rules.d/\n"
                         "    sudo udevadm control --reload-rules && sudo udevadm trigger\n"
                         "  then unplug the mouse and plug it in again (README, \"The mouse on Linux\").\n",
                         verb_, f.node.c_str());
        } else {
            std::fprintf(io_.err, "kdxctl %s: cannot open %s: %s\n", verb_, f.node.c_str(), std::strerror(f.error));
        }
    }
    return true;
}

void DeviceSession::TellCannotOpen(const std::wstring& path) {
    if (TellOpenFailures()) return;
    std::fprintf(io_.err, "kdxctl %s: cannot open %s of the KORVIX3\n", verb_, ToUtf8(path).c_str());
}

bool DeviceSession::OpenMouse(uint16_t usagePage) {
    const std::vector<MouseCollection> collections = Collections();
    if (collections.empty()) {
        TellNoMouse();
        return false;
    }
    const MouseCollection* wanted = nullptr;
    for (const MouseCollection& c : collections) {
        if (c.caps.usagePage == usagePage && c.caps.usage == VENDOR_USAGE) {
            wanted = &c;
            break;
        }
    }
    // Any page but the write page counts as the read side, both in the message and in the choice
    // of the handle to check.
    const bool write = usagePage == WRITE_USAGE_PAGE;
    if (!wanted) {
        // Without a descriptor the collections are unknown: most likely the
        // nodes could not be opened.
        if (TellOpenFailures()) return false;
        std::fprintf(io_.err,
                     "kdxctl %s: the KORVIX3 has no %s collection (usage page 0x%04X, usage 1); it has:\n", verb_,
                     write ? "feature" : "input", usagePage);
        for (const MouseCollection& c : collections)
            std::fprintf(io_.err, "  %s usage page 0x%04X usage 0x%04X\n", ToUtf8(c.path).c_str(), c.caps.usagePage,
                         c.caps.usage);
        return false;
    }
    // Discovery finds and opens the collections by itself. Its success is judged by the handle it
    // leaves behind; wanted only serves to name the path when there is none.
    DiscoverDevice(*program_);
    const HidHandle handle = write ? program_->device.writeHandle.load() : program_->device.readHandle.load();
    if (!IsValidHandle(handle)) {
        TellCannotOpen(wanted->path);
        return false;
    }
    return true;
}

std::string DescribeInputReport(const uint8_t* report, size_t length, const ProfileSettings* settings) {
    // A missing byte counts as 0, so nothing is read past the end: a report of the single byte 6
    // is still told as the activation.
    const uint8_t id = length > 0 ? report[0] : 0;
    const uint8_t event = length > 1 ? report[1] : 0;
    if (id == 6 && event == 0) return "activation (the driver starts)";
    for (int b = 1; b <= BUTTON_COUNT; ++b) {
        // The event byte carries the button's physical id, and the position in the table gives the
        // number the user knows: an id of 3 at index 5 would make event 0xF3 button 6.
        if (event != 0xF0 + physicalButtonId[b - 1]) continue;
        std::string text = "button " + std::to_string(b);
        if (!settings) return text;
        const int32_t code = settings->keyFunction[b - 1];
        text += ", code " + std::to_string(code) + ": ";
        const FunctionInfo info = FunctionInfoOf(code);
        // DPI actions are looked at before macros and host functions; one that is neither up nor
        // down is told as a cycle.
        if (info.dpiAction == DPI_ACTION_UP) return text + "DPI up";
        if (info.dpiAction == DPI_ACTION_DOWN) return text + "DPI down";
        if (info.dpiAction != DPI_ACTION_NONE) return text + "DPI cycle";
        // Macros are counted from 1 for the user: FN_MACRO_BASE is macro 1, FN_MACRO_BASE + 2 is
        // macro 3.
        if (code >= FN_MACRO_BASE && code <= FN_MACRO_LAST)
            return text + "play macro " + std::to_string(code - FN_MACRO_BASE + 1) + " of Macro.dat";
        const char* action = WhatHostDoes(code);
        return text + (action ? action : "nothing on the host");
    }
    return "no button";
}

}  // namespace kdx::ctl
