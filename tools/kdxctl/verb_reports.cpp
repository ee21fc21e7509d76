// reports: the feature reports a push of a profile would send, computed from
// config.ini alone; no file is written and no device is touched.
#include <memory>

#include "base/program.h"
#include "config/config_store.h"
#include "device/push.h"
#include "device/simulated_mouse.h"
#include "base/utf8.h"
#include "kdxctl.h"

namespace kdx::ctl {
namespace {

// Both ends are included, so 0 and 7 are valid and 8 is refused.
constexpr long long LOWEST_PROFILE = 0;
constexpr long long HIGHEST_PROFILE = 7;

int RunReports(const std::vector<std::string>& args, Io io) {
    std::string config = "config.ini";
    std::vector<std::string> numbers;
    if (!SplitConfigOption(args, config, numbers)) return Usage(io);
    if (numbers.size() != 1) return Usage(io);
    long long number = 0;
    // Text that is no number and a number out of range share one message. The test comes before
    // the cast to int further down.
    if (!ParseNumber(numbers[0], number) || number < LOWEST_PROFILE || number > HIGHEST_PROFILE) {
        std::fprintf(io.err, "kdxctl reports: bad profile number '%s' (0..7)\n", numbers[0].c_str());
        return EXIT_FAILURE_;
    }
    const std::wstring file = WideArg(config);
    if (!IsReadable(io, file)) {
        std::fprintf(io.err, "kdxctl reports: cannot read %s\n", config.c_str());
        return EXIT_FAILURE_;
    }

    auto program = std::make_unique<Program>();
    // Only the file port is set, which is enough to load a profile; nothing here opens a mouse.
    program->ports.files = &FilesOf(io);
    LoadProfile(*program, file, static_cast<int>(number), false);
    const ProfileSettings& settings = program->config.settings;
    // The notice goes to io.err so that io.out holds report lines alone. It is printed once for
    // each button with that code, so two such buttons give two lines.
    for (int32_t code : settings.keyFunction)
        if (code == FN_COLOR_PICK) std::fprintf(io.err, "%s\n", ToUtf8(TEXT_COLOR_PICK_WITHDRAWN).c_str());
    // The lines keep the order in which PushReports returns the reports, and FormatReportLine is
    // the formatter the dpi verb prints with too.
    for (const ReportHead& head : PushReports(settings))
        std::fprintf(io.out, "%s\n", FormatReportLine(head.data(), head.size()).c_str());
    return EXIT_OK;
}

const VerbRegistrar kRegistrar({"reports", "  kdxctl reports [--config PATH] N", RunReports,
                                "Prints the ten feature reports a push of profile N (0..7) would send, computed from "
                                "config.ini alone: no file is written and no mouse is needed."});

}  // namespace
}  // namespace kdx::ctl
