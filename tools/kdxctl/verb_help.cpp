// help: everything kdxctl does, its options, files and exit codes; the manual
// page and the bash completion are made from the same text (help.h).
#include "help.h"
#include "kdx_version.h"
#include "kdxctl.h"

namespace kdx::ctl {
namespace {

int RunHelp(const std::vector<std::string>& args, Io io) {
    const std::vector<Verb> verbs = SortedVerbs();
    if (args.empty()) {
        std::fputs(HelpText(verbs, KDX_VERSION_TEXT).c_str(), io.out);
        return EXIT_OK;
    }
    if (args.size() == 1) {
        for (const Verb& v : verbs)
            if (args[0] == v.name) {
                std::fputs(VerbHelpText(v).c_str(), io.out);
                return EXIT_OK;
            }
    }
    return Usage(io);
}

const VerbRegistrar kRegistrar({"help", "  kdxctl help [VERB]", RunHelp,
                                "Prints this text: every verb, option, file and exit status; with a verb, "
                                "only that verb's part. kdxctl --help and kdxctl -h do the same."});

}  // namespace
}  // namespace kdx::ctl
