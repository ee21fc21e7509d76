/*
 * Looks up the name of a single key code with KeyNameOf and prints it as one UTF-8 line.
 */
#include "base/utf8.h"
#include "kdxctl.h"
#include "macro/key_names.h"

namespace kdx::ctl {
namespace {

int RunKeyName(const std::vector<std::string>& args, Io io) {
    if (args.size() != 1) return Usage(io);
    long long code = 0;
    // Checked before the cast to uint8_t, which would turn 256 into 0 and print another key's
    // name.
    if (!ParseNumber(args[0], code) || code < 0 || code > 255) {
        std::fprintf(io.err, "kdxctl keyname: not a key code 0..255: %s\n", args[0].c_str());
        return EXIT_FAILURE_;
    }
    std::fprintf(io.out, "%s\n", ToUtf8(KeyNameOf(static_cast<uint8_t>(code))).c_str());
    return EXIT_OK;
}

const VerbRegistrar kRegistrar({"keyname", "  kdxctl keyname CODE", RunKeyName,
                                "Prints the name the macro editor shows for key code CODE (0..255, decimal or 0x...)."});

}  // namespace
}  // namespace kdx::ctl
