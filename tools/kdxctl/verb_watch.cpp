// watch: the mouse's input reports as they arrive, with what the program
// would do with each.
#include <string>

#include "config/config_store.h"
#include "device/device_link.h"
#include "device_session.h"

namespace kdx::ctl {
namespace {

int RunWatch(const std::vector<std::string>& args, Io io) {
    std::string config = "config.ini";
    bool configNamed = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--config" || ++i == args.size()) return Usage(io);
        config = args[i];
        configNamed = true;
    }

    DeviceSession session("watch", io);
    // Without a file the buttons are shown without their functions, unless
    // the user named one.
    const ProfileSettings* settings = nullptr;
    if (configNamed || IsReadable(io, WideArg(config))) {
        if (!session.LoadProfile(config, -1)) return EXIT_FAILURE_;
        settings = &session.program().config.settings;
    }
    if (!session.OpenMouse(READ_USAGE_PAGE)) return EXIT_FAILURE_;

    Program& program = session.program();
    const HidHandle handle = program.device.readHandle;
    const size_t length = program.device.readCaps.inputReportByteLength;
    std::vector<uint8_t> report(length < 2 ? 2 : length, 0);
    std::fprintf(io.err, "kdxctl watch: reading the KORVIX3's button events%s; Ctrl+C stops\n",
                 settings ? "" : " (no config.ini here: functions not shown)");
    std::fflush(io.err);
    for (long seen = 0; WatchLimit() < 0 || seen < WatchLimit(); ++seen) {
        std::fill(report.begin(), report.end(), 0);
        size_t got = 0;
        if (!session.Bus().Read(handle, report.data(), length, got)) {
            std::fprintf(io.err, "kdxctl watch: the KORVIX3 stopped answering; was it unplugged?\n");
            return EXIT_FAILURE_;
        }
        std::string hex;
        char byte[8];
        for (size_t i = 0; i < length; ++i) {
            std::snprintf(byte, sizeof byte, "%s%02X", i ? " " : "", report[i]);
            hex += byte;
        }
        std::fprintf(io.out, "%s  %s\n", hex.c_str(), DescribeInputReport(report.data(), report.size(), settings).c_str());
        std::fflush(io.out);
    }
    return EXIT_OK;
}

const VerbRegistrar kRegistrar({"watch", "  kdxctl watch [--config PATH]", RunWatch,
                                "Prints each input report of the mouse's input collection as it arrives, in hex, with "
                                "what the program would do with it (activation, which button, which function of the "
                                "current profile), until Ctrl+C."});

}  // namespace
}  // namespace kdx::ctl
