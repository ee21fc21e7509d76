// kdxctl's help: one text in three forms. `kdxctl help` prints it; the build
// turns the very same text into the manual page kdxctl(1) and the bash
// completion (tools/kdxctl/docs), so that neither can say something the
// program does not.
#pragma once

#include <string>
#include <vector>

#include "kdxctl.h"

namespace kdx::ctl {

// One form of a verb as its usage line gives it: "kdxctl profile show
// [--config PATH] [--reset] N" has the words {profile, show}, the options
// {--config PATH, --reset} and the arguments {N}.
struct UsageForm {
    std::vector<std::string> words;
    struct Option {
        std::string name;
        std::string value;  // empty: a flag
    };
    std::vector<Option> options;
    std::vector<std::string> arguments;  // placeholders, optional ones too
};

// Every form of the usage text, one per "kdxctl ..." line.
std::vector<UsageForm> ParseUsage(const std::string& usage);

// What an argument placeholder takes, for completion: "profile" (1..5),
// "level" (1..4), "file", "verb", or "" (nothing to offer).
std::string ArgumentKind(const std::string& placeholder);

// `kdxctl help`: everything; `kdxctl help VERB`: that verb's part.
std::string HelpText(const std::vector<Verb>& verbs, const std::string& version);
std::string VerbHelpText(const Verb& verb);
// kdxctl(1) in man(7) markup.
std::string ManPage(const std::vector<Verb>& verbs, const std::string& version, const std::string& date);
// A bash script that completes verbs, options and profile numbers.
std::string BashCompletion(const std::vector<Verb>& verbs);

// Text for roff: backslashes, leading dots and apostrophes and minus signs
// made literal.
std::string RoffEscape(const std::string& text);

}  // namespace kdx::ctl
