#include "kdx_version.h"
#include "kdxctl.h"

namespace kdx::ctl {
namespace {

int RunVersion(const std::vector<std::string>& args, Io io) {
    if (!args.empty()) return Usage(io);
    std::fprintf(io.out, "kdxctl " KDX_VERSION_TEXT " (KDX_Lumo for KORVIX3)\n");
    return EXIT_OK;
}

const VerbRegistrar kRegistrar({"version", "  kdxctl version", RunVersion,
                                "Prints kdxctl's version, which is KDX_Lumo's."});

}  // namespace
}  // namespace kdx::ctl
