// apply: pushes a profile of config.ini to the mouse, the reports that
// `kdxctl reports` prints, through the program's own report code. The file
// is only read.
#include "base/utf8.h"
#include "config/config_store.h"
#include "device/device_link.h"
#include "device/push.h"
#include "device/simulated_mouse.h"
#include "device_session.h"

namespace kdx::ctl {
namespace {

// Turns one profile into a list of feature reports and sends them in order, echoing each once it
// is accepted. RunApply checks the number, loads the profile through the DeviceSession and builds
// the complete list before it opens the mouse, so a bad number or a failed load ends the run with
// the device unopened.
constexpr long long LOWEST_PROFILE = 0;
constexpr long long HIGHEST_PROFILE = 7;

int RunApply(const std::vector<std::string>& args, Io io) {
    std::string config = "config.ini";
    std::vector<std::string> numbers;
    if (!SplitConfigOption(args, config, numbers)) return Usage(io);
    if (numbers.size() > 1) return Usage(io);
    // -1 lies outside 0..7 and so stands for "no number given"; it is passed to LoadProfile as it
    // is.
    long long number = -1;
    if (!numbers.empty() &&
        (!ParseNumber(numbers[0], number) || number < LOWEST_PROFILE || number > HIGHEST_PROFILE)) {
        std::fprintf(io.err, "kdxctl apply: bad profile number '%s' (0..7)\n", numbers[0].c_str());
        return EXIT_FAILURE_;
    }

    DeviceSession session("apply", io);
    if (!session.LoadProfile(config, static_cast<int>(number))) return EXIT_FAILURE_;
    const ProfileSettings& settings = session.program().config.settings;
    // Only a notice on err, once for each key set to this code; the push still goes on.
    for (int32_t code : settings.keyFunction)
        if (code == FN_COLOR_PICK) std::fprintf(io.err, "%s\n", ToUtf8(TEXT_COLOR_PICK_WITHDRAWN).c_str());
    const std::vector<ReportHead> reports = PushReports(settings);

    if (!session.OpenMouse(WRITE_USAGE_PAGE)) return EXIT_FAILURE_;
    for (const ReportHead& head : reports) {
        const std::string line = FormatReportLine(head.data(), head.size());
        // The first refusal ends the run and nothing is rolled back: if the third report fails,
        // two have been sent and printed, and the later ones are not tried.
        if (!SendFeatureReport(session.program(), head)) {
            std::fprintf(io.err, "kdxctl apply: the KORVIX3 did not take the report %s; is it still plugged in?\n",
                         line.c_str());
            return EXIT_FAILURE_;
        }
        std::fprintf(io.out, "%s\n", line.c_str());
    }
    return EXIT_OK;
}

const VerbRegistrar kRegistrar({"apply", "  kdxctl apply [--config PATH] [N]", RunApply,
                                "Pushes profile N of config.ini (default: its CurConfig) to the mouse: exactly the ten "
                                "reports kdxctl reports prints, in that order, each printed as it is sent. The file is "
                                "not changed."});

}  // namespace
}  // namespace kdx::ctl
