// devices: every collection of every attached KORVIX3, as the program's
// discovery sees them.
#include "base/utf8.h"
#include "device/device_link.h"
#include "device/hidraw_bus.h"
#include "device_session.h"

namespace kdx::ctl {
namespace {

const char* RoleOf(const HidCaps& caps) {
    if (caps.usage != VENDOR_USAGE) return "";
    if (caps.usagePage == WRITE_USAGE_PAGE) return "  feature collection (the profile goes here)";
    if (caps.usagePage == READ_USAGE_PAGE) return "  input collection (button events come from here)";
    return "";
}

int RunDevices(const std::vector<std::string>& args, Io io) {
    if (!args.empty()) return Usage(io);
    DeviceSession session("devices", io);
    const std::vector<MouseCollection> collections = session.Collections();
    if (collections.empty()) {
        session.TellNoMouse();
        return EXIT_FAILURE_;
    }
    for (const MouseCollection& c : collections) {
        std::fprintf(io.out, "%s  usage page 0x%04X usage 0x%04X  input %u output %u feature %u%s\n",
                     ToUtf8(c.path).c_str(), c.caps.usagePage, c.caps.usage, c.caps.inputReportByteLength,
                     c.caps.outputReportByteLength, c.caps.featureReportByteLength, RoleOf(c.caps));
    }
    // The listing opened nothing. The nodes the other verbs use (the vendor
    // collections') are tried as they open them, so that a missing rule is
    // told here; the pointer's node is none of kdxctl's business.
    if (auto* hidraw = dynamic_cast<HidrawBus*>(&session.Bus())) {
        for (const MouseCollection& c : collections) {
            if (!*RoleOf(c.caps)) continue;
            const bool write = c.caps.usagePage == WRITE_USAGE_PAGE;
            const HidHandle handle = hidraw->Open(c.path, write ? HidAccess::Write : HidAccess::Read);
            if (IsValidHandle(handle)) hidraw->Close(handle);
        }
    }
    return session.TellOpenFailures() ? EXIT_FAILURE_ : EXIT_OK;
}

const VerbRegistrar kRegistrar({"devices", "  kdxctl devices", RunDevices,
                                "Lists every collection of every attached KORVIX3: its path (on Linux /dev/hidrawN, or "
                                "/dev/hidrawN#K for the K-th collection of one node), the usage page and usage of its "
                                "top-level collection, its report lengths, and which is the feature collection (0xFF01, "
                                "where profiles go) and which the input collection (0xFF00, button events)."});

}  // namespace
}  // namespace kdx::ctl
