// kdxctl_docs man|bash-completion OUTFILE [DATE]
//
// Writes kdxctl's manual page or its bash completion, made from the help text
// the verbs carry (help.h), so that what the package installs says what this
// build of kdxctl does.
#include <cstdio>
#include <fstream>
#include <string>

#include "help.h"
#include "kdx_version.h"

int main(int argc, char** argv) {
    using namespace kdx::ctl;
    const std::string what = argc > 1 ? argv[1] : "";
    if ((what != "man" && what != "bash-completion") || argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: kdxctl_docs man|bash-completion OUTFILE [DATE]\n");
        return 2;
    }
    const std::vector<Verb> verbs = SortedVerbs();
    const std::string text =
        what == "man" ? ManPage(verbs, KDX_VERSION_TEXT, argc == 4 ? argv[3] : "") : BashCompletion(verbs);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "kdxctl_docs: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
