// dpi: the DPI-and-lighting report for one level of the current profile, as
// the program sends it after a DPI step. The file is only read.
#include "device/device_link.h"
#include "device/push.h"
#include "device/simulated_mouse.h"
#include "device_session.h"

namespace kdx::ctl {
namespace {

int RunDpi(const std::vector<std::string>& args, Io io) {
    std::string config = "config.ini";
    std::vector<std::string> levels;
    if (!SplitConfigOption(args, config, levels)) return Usage(io);
    if (levels.size() != 1) return Usage(io);
    long long level = 0;
    if (!ParseNumber(levels[0], level) || level < 1 || level > DPI_LEVEL_COUNT) {
        std::fprintf(io.err, "kdxctl dpi: bad DPI level '%s' (1..4)\n", levels[0].c_str());
        return EXIT_FAILURE_;
    }

    DeviceSession session("dpi", io);
    if (!session.LoadProfile(config, -1)) return EXIT_FAILURE_;
    // The mouse holds this profile's DPI codes and lighting once it was
    // applied; the report names them as the program's last push did.
    ConfigModel& model = session.program().config;
    for (int l = 0; l < DPI_LEVEL_COUNT; ++l) model.appliedDpiSet[l] = model.settings.dpiSet[l];
    model.appliedLed = model.settings.ledStatus;
    model.settings.dpiLevel = static_cast<int32_t>(level - 1);
    const ReportHead head = DpiLightReport(model.settings.dpiLevel,
                                           AppliedDpiCodeAt(model.appliedDpiSet, model.settings.dpiLevel),
                                           model.appliedLed);
    const std::string line = FormatReportLine(head.data(), head.size());

    if (!session.OpenMouse(WRITE_USAGE_PAGE)) return EXIT_FAILURE_;
    if (!SendDpiReport(session.program())) {
        std::fprintf(io.err, "kdxctl dpi: the KORVIX3 did not take the report %s; is it still plugged in?\n",
                     line.c_str());
        return EXIT_FAILURE_;
    }
    std::fprintf(io.out, "%s\n", line.c_str());
    return EXIT_OK;
}

const VerbRegistrar kRegistrar({"dpi", "  kdxctl dpi [--config PATH] LEVEL", RunDpi,
                                "Sends the DPI-and-lighting report of level LEVEL (1..4) of the current profile, as the "
                                "program does after a DPI step. The file is not changed."});

}  // namespace
}  // namespace kdx::ctl
