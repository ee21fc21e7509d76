// korvix3-uhid: a virtual KORVIX3 made through the kernel's /dev/uhid, so
// that kdxctl (and the Windows program under Wine) meet the real hid core,
// hidraw and input layers instead of a made-up tree.
//
// The mouse has three top-level collections: the pointer (buttons, X, Y,
// wheel), the input collection on vendor page 0xFF00 (input report 6: button
// events and the activation report) and the feature collection on vendor
// page 0xFF01 (feature report 7). How they are spread over devices is the
// shape:
//   all    one device holding the three (one hidraw node; numbered reports)
//   split  the pointer apart from the two vendor collections (as the real
//          mouse's two USB interfaces)
//   each   one device per collection (what Wine's hidraw bus needs: it makes
//          one HID interface per node)
//
// It answers every feature report (or refuses the next N), logs each one it
// gets, and takes commands, one per line, from a FIFO (--control) or from
// its standard input:
//   click B        the user clicks button B (1..8): the activation report
//                  when a push made some button host-side and no activation
//                  came since; else the button's event when it is host-side;
//                  else nothing
//   activate       the activation report (06 00)
//   press ID       the event of the button with this physical id (06 F0+ID)
//   input HH ...   this input report on the input collection, as given
//   move DX DY     pointer motion
//   refuse N       the next N feature reports fail (EIO)
//   unplug / plug  the devices go away / come back
//   mark TEXT      "# mark TEXT" in the log (to find what came after)
//   quit
// The log (--log FILE, else standard output) has one line per feature
// report, its first four bytes in upper-case hex ("07 10 01 01"), followed by
// " refused" when refused and by the whole report when anything past byte 3
// is not 0 or its length is not the collection's; and lines starting with
// "# " for what happens to the devices (created, opened, closed, destroyed).
#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t POINTER_REPORT_ID = 1;
constexpr uint8_t EVENT_REPORT_ID = 6;
constexpr uint8_t FEATURE_REPORT_ID = 7;
constexpr size_t EVENT_DATA_BYTES = 7;    // after the report id
constexpr size_t FEATURE_DATA_BYTES = 7;  // after the report id
constexpr uint8_t CMD_BUTTON_FUNCTION = 0x10;
constexpr uint8_t DEVICE_FN_SOFTWARE = 0x1F;
// The mouse's own id of buttons 1..8.
constexpr uint8_t PHYSICAL_ID[8] = {1, 2, 3, 5, 4, 6, 9, 7};

// Report descriptor items: a one-byte prefix (tag, type, size) and its data.
void Item(Bytes& d, uint8_t prefix, std::initializer_list<uint8_t> data) {
    d.push_back(prefix);
    d.insert(d.end(), data.begin(), data.end());
}

// Generic desktop mouse: eight buttons, then X, Y and wheel as signed bytes.
Bytes PointerCollection(bool numbered) {
    Bytes d;
    Item(d, 0x05, {0x01});  // usage page: generic desktop
    Item(d, 0x09, {0x02});  // usage: mouse
    Item(d, 0xA1, {0x01});  // collection: application
    if (numbered) Item(d, 0x85, {POINTER_REPORT_ID});
    Item(d, 0x09, {0x01});  // usage: pointer
    Item(d, 0xA1, {0x00});  // collection: physical
    Item(d, 0x05, {0x09});  // usage page: buttons
    Item(d, 0x19, {0x01});  // usage minimum 1
    Item(d, 0x29, {0x08});  // usage maximum 8
    Item(d, 0x15, {0x00});  // logical minimum 0
    Item(d, 0x25, {0x01});  // logical maximum 1
    Item(d, 0x95, {0x08});  // report count 8
    Item(d, 0x75, {0x01});  // report size 1
    Item(d, 0x81, {0x02});  // input: data, variable, absolute
    Item(d, 0x05, {0x01});  // usage page: generic desktop
    Item(d, 0x09, {0x30});  // X
    Item(d, 0x09, {0x31});  // Y
    Item(d, 0x09, {0x38});  // wheel
    Item(d, 0x15, {0x81});  // logical minimum -127
    Item(d, 0x25, {0x7F});  // logical maximum 127
    Item(d, 0x75, {0x08});  // report size 8
    Item(d, 0x95, {0x03});  // report count 3
    Item(d, 0x81, {0x06});  // input: data, variable, relative
    Item(d, 0xC0, {});      // end collection
    Item(d, 0xC0, {});
    return d;
}

// A vendor collection (usage 1 of `page`) with one report of bytes 0..255.
Bytes VendorCollection(uint8_t pageLow, uint8_t reportId, size_t count, uint8_t mainItem) {
    Bytes d;
    Item(d, 0x06, {pageLow, 0xFF});  // usage page 0xFF00 + pageLow
    Item(d, 0x09, {0x01});
    Item(d, 0xA1, {0x01});
    Item(d, 0x85, {reportId});
    Item(d, 0x09, {0x01});
    Item(d, 0x15, {0x00});
    Item(d, 0x26, {0xFF, 0x00});  // logical maximum 255
    Item(d, 0x75, {0x08});
    Item(d, 0x95, {static_cast<uint8_t>(count)});
    Item(d, mainItem, {0x02});  // data, variable, absolute
    Item(d, 0xC0, {});
    return d;
}

Bytes EventCollection() { return VendorCollection(0x00, EVENT_REPORT_ID, EVENT_DATA_BYTES, 0x81); }
Bytes FeatureCollection() { return VendorCollection(0x01, FEATURE_REPORT_ID, FEATURE_DATA_BYTES, 0xB1); }

struct Options {
    std::string shape = "split";
    uint16_t vendor = 0x18F8, product = 0x0F99;
    std::string name = "KORVIX3 USB Mouse";
    std::string phys;
    std::string log;
    std::string control;
    bool startUnplugged = false;
    unsigned gapMs = 0;  // between the devices' removals and creations
};

// One uhid device: which collections it holds.
struct Device {
    std::string role;  // pointer, vendor, events, features, all
    Bytes descriptor;
    bool pointer = false, events = false, features = false;
    int fd = -1;
    int interfaceNumber = 0;
};

class VirtualMouse {
public:
    explicit VirtualMouse(const Options& options);
    int Run();

private:
    void Log(const std::string& line);
    bool Create(Device& d);
    void Destroy(Device& d);
    void Plug();
    void Unplug();
    void HandleDeviceEvent(Device& d);
    void HandleSetReport(Device& d, const uhid_set_report_req& request);
    bool Input(const Device* d, const Bytes& report);
    Device* Holding(bool Device::*collection);
    void SendEvent(uint8_t byte1);
    bool Command(const std::string& line);

    Options options_;
    std::vector<Device> devices_;
    FILE* log_ = stdout;
    bool plugged_ = false;
    unsigned refuse_ = 0;
    // What the mouse keeps of the pushes: the buttons made host-side, and
    // whether an activation click is awaited.
    bool hostSide_[8] = {};
    bool activationArmed_ = false;
};

VirtualMouse::VirtualMouse(const Options& options) : options_(options) {
    if (options_.phys.empty()) options_.phys = "korvix3-uhid." + std::to_string(::getpid());
    auto add = [this](const std::string& role, Bytes descriptor, bool p, bool e, bool f) {
        Device d;
        d.role = role;
        d.descriptor = std::move(descriptor);
        d.pointer = p;
        d.events = e;
        d.features = f;
        d.interfaceNumber = static_cast<int>(devices_.size());
        devices_.push_back(d);
    };
    if (options_.shape == "all") {
        Bytes all = PointerCollection(true);
        for (const Bytes& part : {EventCollection(), FeatureCollection()}) all.insert(all.end(), part.begin(), part.end());
        add("all", all, true, true, true);
    } else if (options_.shape == "each") {
        add("pointer", PointerCollection(false), true, false, false);
        add("events", EventCollection(), false, true, false);
        add("features", FeatureCollection(), false, false, true);
    } else {
        Bytes vendor = EventCollection();
        const Bytes features = FeatureCollection();
        vendor.insert(vendor.end(), features.begin(), features.end());
        add("pointer", PointerCollection(false), true, false, false);
        add("vendor", vendor, false, true, true);
    }
}

void VirtualMouse::Log(const std::string& line) {
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
}

bool WriteEvent(int fd, const uhid_event& event) {
    ssize_t n;
    do {
        n = ::write(fd, &event, sizeof event);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof event);
}

bool VirtualMouse::Create(Device& d) {
    d.fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (d.fd < 0) {
        std::fprintf(stderr, "korvix3-uhid: cannot open /dev/uhid: %s\n", std::strerror(errno));
        return false;
    }
    uhid_event event{};
    event.type = UHID_CREATE2;
    uhid_create2_req& c = event.u.create2;
    std::snprintf(reinterpret_cast<char*>(c.name), sizeof c.name, "%s", options_.name.c_str());
    std::snprintf(reinterpret_cast<char*>(c.phys), sizeof c.phys, "%s/input%d", options_.phys.c_str(),
                  d.interfaceNumber);
    c.rd_size = static_cast<uint16_t>(d.descriptor.size());
    c.bus = 0x03;  // USB
    c.vendor = options_.vendor;
    c.product = options_.product;
    c.version = 0x0100;
    std::memcpy(c.rd_data, d.descriptor.data(), d.descriptor.size());
    if (!WriteEvent(d.fd, event)) {
        std::fprintf(stderr, "korvix3-uhid: UHID_CREATE2 failed: %s\n", std::strerror(errno));
        ::close(d.fd);
        d.fd = -1;
        return false;
    }
    Log("# created " + d.role);
    return true;
}

void VirtualMouse::Destroy(Device& d) {
    if (d.fd < 0) return;
    uhid_event event{};
    event.type = UHID_DESTROY;
    WriteEvent(d.fd, event);
    ::close(d.fd);
    d.fd = -1;
    Log("# destroyed " + d.role);
}

void VirtualMouse::Plug() {
    if (plugged_) return;
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (i > 0 && options_.gapMs) ::usleep(options_.gapMs * 1000);
        Create(devices_[i]);
    }
    plugged_ = true;
    // A mouse that comes back starts from its own defaults.
    for (bool& b : hostSide_) b = false;
    activationArmed_ = false;
}

void VirtualMouse::Unplug() {
    if (!plugged_) return;
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (i > 0 && options_.gapMs) ::usleep(options_.gapMs * 1000);
        Destroy(devices_[i]);
    }
    plugged_ = false;
}

std::string Hex(const uint8_t* data, size_t n) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", data[i]);
        text += byte;
    }
    return text;
}

void VirtualMouse::HandleSetReport(Device& d, const uhid_set_report_req& request) {
    uhid_event reply{};
    reply.type = UHID_SET_REPORT_REPLY;
    reply.u.set_report_reply.id = request.id;
    const size_t size = request.size < UHID_DATA_MAX ? request.size : UHID_DATA_MAX;
    const uint8_t* data = request.data;
    uint8_t head[4] = {};
    for (size_t i = 0; i < 4 && i < size; ++i) head[i] = data[i];
    std::string line = Hex(head, 4);
    bool padded = size == 1 + FEATURE_DATA_BYTES;
    for (size_t i = 4; i < size; ++i) padded = padded && data[i] == 0;
    const bool ours = d.features && request.rtype == UHID_FEATURE_REPORT && request.rnum == FEATURE_REPORT_ID;
    if (!ours) {
        line += " (not the feature report: type " + std::to_string(request.rtype) + " number " +
                std::to_string(request.rnum) + ")";
        reply.u.set_report_reply.err = EIO;
    } else if (refuse_ > 0) {
        --refuse_;
        line += " refused";
        reply.u.set_report_reply.err = EIO;
    } else {
        if (head[1] == CMD_BUTTON_FUNCTION) {
            for (int b = 0; b < 8; ++b)
                if (PHYSICAL_ID[b] == head[2]) hostSide_[b] = head[3] == DEVICE_FN_SOFTWARE;
            if (head[3] == DEVICE_FN_SOFTWARE) activationArmed_ = true;
        }
    }
    if (!padded) line += " (whole: " + Hex(data, size) + ")";
    Log(line);
    WriteEvent(d.fd, reply);
}

void VirtualMouse::HandleDeviceEvent(Device& d) {
    uhid_event event{};
    const ssize_t n = ::read(d.fd, &event, sizeof event);
    if (n <= 0) return;
    switch (event.type) {
    case UHID_OPEN: Log("# opened " + d.role); break;
    case UHID_CLOSE: Log("# closed " + d.role); break;
    case UHID_SET_REPORT: HandleSetReport(d, event.u.set_report); break;
    case UHID_GET_REPORT: {
        // Nothing is ever read back from the mouse; answer as a mouse that
        // keeps no readable feature report.
        uhid_event reply{};
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = event.u.get_report.id;
        reply.u.get_report_reply.err = EIO;
        Log("# get report " + std::to_string(event.u.get_report.rnum) + " refused");
        WriteEvent(d.fd, reply);
        break;
    }
    case UHID_OUTPUT: Log("# output report " + Hex(event.u.output.data, event.u.output.size)); break;
    default: break;
    }
}

Device* VirtualMouse::Holding(bool Device::*collection) {
    for (Device& d : devices_)
        if (d.*collection && d.fd >= 0) return &d;
    return nullptr;
}

bool VirtualMouse::Input(const Device* d, const Bytes& report) {
    if (!d || report.empty() || report.size() > UHID_DATA_MAX) return false;
    uhid_event event{};
    event.type = UHID_INPUT2;
    event.u.input2.size = static_cast<uint16_t>(report.size());
    std::memcpy(event.u.input2.data, report.data(), report.size());
    const bool sent = WriteEvent(d->fd, event);
    Log("# input " + d->role + " " + Hex(report.data(), report.size()) + (sent ? "" : " failed"));
    return sent;
}

void VirtualMouse::SendEvent(uint8_t byte1) {
    Bytes report(1 + EVENT_DATA_BYTES, 0);
    report[0] = EVENT_REPORT_ID;
    report[1] = byte1;
    Input(Holding(&Device::events), report);
}

bool ParseNumber(const std::string& word, long& value, int base = 10) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(word.c_str(), &end, base);
    return errno == 0 && *end == '\0';
}

// False for quit.
bool VirtualMouse::Command(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    long a = 0, b = 0;
    if (verb.empty() || verb[0] == '#') return true;
    if (verb == "quit") return false;
    if (verb == "plug") {
        Plug();
    } else if (verb == "unplug") {
        Unplug();
    } else if (verb == "activate") {
        SendEvent(0);
        activationArmed_ = false;
    } else if (verb == "press" && args.size() == 1 && ParseNumber(args[0], a) && a >= 0 && a <= 0x0F) {
        SendEvent(static_cast<uint8_t>(0xF0 + a));
    } else if (verb == "click" && args.size() == 1 && ParseNumber(args[0], a) && a >= 1 && a <= 8) {
        if (activationArmed_) {
            SendEvent(0);
            activationArmed_ = false;
        } else if (hostSide_[a - 1]) {
            SendEvent(static_cast<uint8_t>(0xF0 + PHYSICAL_ID[a - 1]));
        }
    } else if (verb == "input" && !args.empty()) {
        Bytes report;
        for (const std::string& w : args) {
            if (w.size() != 2 || !ParseNumber(w, a, 16)) {
                std::fprintf(stderr, "korvix3-uhid: bad byte '%s'\n", w.c_str());
                return true;
            }
            report.push_back(static_cast<uint8_t>(a));
        }
        Input(Holding(&Device::events), report);
    } else if (verb == "move" && args.size() == 2 && ParseNumber(args[0], a) && ParseNumber(args[1], b) &&
               a >= -127 && a <= 127 && b >= -127 && b <= 127) {
        Device* pointer = Holding(&Device::pointer);
        Bytes report = {0, static_cast<uint8_t>(a), static_cast<uint8_t>(b), 0};
        if (pointer && pointer->role == "all") report.insert(report.begin(), POINTER_REPORT_ID);
        Input(pointer, report);
    } else if (verb == "mark") {
        Log("# mark" + line.substr(4));
    } else if (verb == "refuse" && args.size() == 1 && ParseNumber(args[0], a) && a >= 0) {
        refuse_ = static_cast<unsigned>(a);
    } else {
        std::fprintf(stderr, "korvix3-uhid: unknown command '%s'\n", line.c_str());
    }
    return true;
}

volatile sig_atomic_t gStop = 0;
extern "C" void OnSignal(int) { gStop = 1; }

int VirtualMouse::Run() {
    if (!options_.log.empty()) {
        log_ = std::fopen(options_.log.c_str(), "a");
        if (!log_) {
            std::fprintf(stderr, "korvix3-uhid: cannot open %s: %s\n", options_.log.c_str(), std::strerror(errno));
            return 1;
        }
    }
    int commands = STDIN_FILENO;
    if (!options_.control.empty()) {
        // Read-write: the FIFO never reads as ended when a writer closes it.
        if (::mkfifo(options_.control.c_str(), 0600) < 0 && errno != EEXIST) {
            std::fprintf(stderr, "korvix3-uhid: cannot make %s: %s\n", options_.control.c_str(), std::strerror(errno));
            return 1;
        }
        commands = ::open(options_.control.c_str(), O_RDWR | O_CLOEXEC);
        if (commands < 0) {
            std::fprintf(stderr, "korvix3-uhid: cannot open %s: %s\n", options_.control.c_str(), std::strerror(errno));
            return 1;
        }
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    if (!options_.startUnplugged) {
        Plug();
        for (const Device& d : devices_)
            if (d.fd < 0) return 1;
    }

    std::string pending;
    bool running = true;
    while (running && !gStop) {
        std::vector<pollfd> fds;
        fds.push_back({commands, POLLIN, 0});
        for (const Device& d : devices_)
            if (d.fd >= 0) fds.push_back({d.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The devices first: a feature report waits for its answer.
        for (Device& d : devices_)
            for (const pollfd& p : fds)
                if (d.fd >= 0 && p.fd == d.fd && (p.revents & POLLIN)) HandleDeviceEvent(d);
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[512];
            const ssize_t n = ::read(commands, buffer, sizeof buffer);
            if (n <= 0) break;  // standard input ended
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; running && (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                running = Command(line);
            }
        }
    }
    Unplug();
    return 0;
}

bool ParseHex16(const char* text, uint16_t& out) {
    long v = 0;
    if (!ParseNumber(text, v, 16) || v < 0 || v > 0xFFFF) return false;
    out = static_cast<uint16_t>(v);
    return true;
}

int Usage() {
    std::fputs(
        "usage: korvix3-uhid [--shape all|split|each] [--vendor HEX] [--product HEX] [--name NAME]\n"
        "                    [--phys PHYS] [--log FILE] [--control FIFO] [--unplugged] [--gap MS]\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--unplugged") {
            options.startUnplugged = true;
        } else if (!hasValue) {
            return Usage();
        } else if (arg == "--shape") {
            options.shape = argv[++i];
            if (options.shape != "all" && options.shape != "split" && options.shape != "each") return Usage();
        } else if (arg == "--vendor") {
            if (!ParseHex16(argv[++i], options.vendor)) return Usage();
        } else if (arg == "--product") {
            if (!ParseHex16(argv[++i], options.product)) return Usage();
        } else if (arg == "--name") {
            options.name = argv[++i];
        } else if (arg == "--phys") {
            options.phys = argv[++i];
        } else if (arg == "--log") {
            options.log = argv[++i];
        } else if (arg == "--control") {
            options.control = argv[++i];
        } else if (arg == "--gap") {
            long ms = 0;
            if (!ParseNumber(argv[++i], ms) || ms < 0 || ms > 10000) return Usage();
            options.gapMs = static_cast<unsigned>(ms);
        } else {
            return Usage();
        }
    }
    VirtualMouse mouse(options);
    return mouse.Run();
}
