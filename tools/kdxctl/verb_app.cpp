// app list / add / remove / default: the rules that pick a profile for the
// application in front ([AppProfiles] of config.ini).
#include "base/utf8.h"
#include "config/app_rules.h"
#include "kdxctl.h"

namespace kdx::ctl {
namespace {

// Edits the application rules by loading them whole, changing the copy in memory and saving it
// whole. RunApp takes the first word as the subcommand and has ParseArgs split the rest into a
// config path and positional arguments. Each subcommand checks its arguments before Load, so a bad
// one is reported without the file being read. A wrong shape of command line ends in Usage; a bad
// value or a file that cannot be read or written gives EXIT_FAILURE_.
struct AppArgs {
    std::string config = "config.ini";
    std::vector<std::string> rest;
};

// False on a bad option or a missing option value. A program whose name
// starts with '-' comes after "--".
bool ParseArgs(const std::vector<std::string>& args, AppArgs& out) {
    bool positionalOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!positionalOnly && a == "--config") {
            // The word after --config is taken as it stands, even if it starts with '-'; when the
            // option is repeated, the last path counts.
            if (++i == args.size()) return false;
            out.config = args[i];
        } else if (!positionalOnly && a == "--") {
            positionalOnly = true;
        } else if (!positionalOnly && a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            // A lone "-" and negative numbers are not options: "-1" goes on as an argument, so
            // ParseProfile can refuse it by its range with a message of its own.
            return false;
        } else {
            out.rest.push_back(a);
        }
    }
    return true;
}

// `lowest` is 1 for add and 0 for default. The range is checked on the long long, before the cast
// to int, so a huge number cannot wrap into 1..5. Hex passes too: "0x3" gives 3. `profile` is left
// alone on failure.
bool ParseProfile(const std::string& text, long long lowest, int& profile, const char* verb, Io io) {
    long long value = 0;
    if (!ParseNumber(text, value) || value < lowest || value > 5) {
        std::fprintf(io.err, "kdxctl app %s: bad profile number '%s' (%lld..5)\n", verb, text.c_str(), lowest);
        return false;
    }
    profile = static_cast<int>(value);
    return true;
}

// IsReadable also demands that the file exists, so a missing config ends here and no subcommand
// goes on to save over it. `settings` changes only on success.
bool Load(const AppArgs& a, ProfileFilePort& files, AppProfileSettings& settings, const char* verb, Io io) {
    std::optional<AppProfileSettings> loaded;
    if (IsReadable(io, WideArg(a.config))) loaded = TryLoadAppProfiles(files, WideArg(a.config));
    if (!loaded) {
        std::fprintf(io.err, "kdxctl app %s: cannot read %s\n", verb, a.config.c_str());
        return false;
    }
    settings = *loaded;
    return true;
}

// Returns the exit code itself, so that a subcommand can end with it.
int Save(const AppArgs& a, ProfileFilePort& files, const AppProfileSettings& settings, const char* verb, Io io) {
    if (SaveAppProfiles(files, WideArg(a.config), settings)) return EXIT_OK;
    std::fprintf(io.err, "kdxctl app %s: cannot write %s\n", verb, a.config.c_str());
    return EXIT_FAILURE_;
}

int RunList(const AppArgs& a, Io io) {
    if (!a.rest.empty()) return Usage(io);
    ProfileFilePort& files = FilesOf(io);
    AppProfileSettings s;
    if (!Load(a, files, s, "list", io)) return EXIT_FAILURE_;
    std::fprintf(io.out, "Enabled=%d\nDefault=%d\n", s.enabled ? 1 : 0, s.defaultProfile);
    // The number comes first here, the other way round from the arguments of add.
    for (const AppRule& rule : s.rules)
        std::fprintf(io.out, "%d %s\n", rule.profile, ToUtf8(rule.program).c_str());
    return EXIT_OK;
}

int RunAdd(const AppArgs& a, Io io) {
    if (a.rest.size() != 2) return Usage(io);
    int profile = 0;
    if (!ParseProfile(a.rest[1], 1, profile, "add", io)) return EXIT_FAILURE_;
    // Checked as the program reads it back, so that nothing is written that
    // it would skip or read differently.
    AppRule rule;
    // For `app add game.exe 3` the text handed to ParseAppRule is "3,game.exe", and `rule`
    // receives the result that is stored below.
    const std::wstring program = WideArg(a.rest[0]);
    if (program.find_first_of(L"\r\n") != std::wstring::npos ||
        !ParseAppRule(std::to_wstring(profile) + L"," + program, rule)) {
        std::fprintf(io.err, "kdxctl app add: bad program name (empty, or a line break in it)\n");
        return EXIT_FAILURE_;
    }
    ProfileFilePort& files = FilesOf(io);
    AppProfileSettings s;
    if (!Load(a, files, s, "add", io)) return EXIT_FAILURE_;
    // The lookup uses the program as ParseAppRule returned it, not the raw argument; a negative
    // index means that no rule matches.
    const int existing = FindRuleFor(s.rules, rule.program);
    if (existing >= 0) {
        // Replaced in place: the rule keeps its position in the list, and Enabled is not touched.
        s.rules[static_cast<size_t>(existing)] = rule;
    } else {
        // The first rule turns the feature on; after that Enabled stays as the user set it.
        const std::optional<std::vector<std::wstring>> enabled =
            files.TryReadMany(WideArg(a.config), {{APP_PROFILES_SECTION, L"Enabled", 4}});
        if (!enabled) {
            std::fprintf(io.err, "kdxctl app add: cannot read %s\n", a.config.c_str());
            return EXIT_FAILURE_;
        }
        // The bool s.enabled cannot tell a stored 0 from no value at all, so the raw text decides.
        // With Enabled=0 in the file the text is "0", not empty, and the feature stays off even
        // for the first rule.
        if (s.rules.empty() && enabled->front().empty()) s.enabled = true;
        s.rules.push_back(rule);
    }
    return Save(a, files, s, "add", io);
}

int RunRemove(const AppArgs& a, Io io) {
    if (a.rest.size() != 1) return Usage(io);
    ProfileFilePort& files = FilesOf(io);
    AppProfileSettings s;
    if (!Load(a, files, s, "remove", io)) return EXIT_FAILURE_;
    const int existing = FindRuleFor(s.rules, WideArg(a.rest[0]));
    if (existing < 0) {
        std::fprintf(io.err, "kdxctl app remove: no rule for %s\n", a.rest[0].c_str());
        return EXIT_FAILURE_;
    }
    // Only this one rule goes; the others keep their order, and Enabled and Default are saved as
    // loaded.
    s.rules.erase(s.rules.begin() + existing);
    return Save(a, files, s, "remove", io);
}

int RunDefault(const AppArgs& a, Io io) {
    if (a.rest.size() != 1) return Usage(io);
    int profile = 0;
    // 0 is allowed here, unlike in add, because a default of 0 means keeping the current profile.
    if (!ParseProfile(a.rest[0], 0, profile, "default", io)) return EXIT_FAILURE_;
    ProfileFilePort& files = FilesOf(io);
    AppProfileSettings s;
    if (!Load(a, files, s, "default", io)) return EXIT_FAILURE_;
    s.defaultProfile = profile;
    return Save(a, files, s, "default", io);
}

// The subcommand must come first: `app --config x list` takes "--config" for the subcommand and
// ends in Usage.
int RunApp(const std::vector<std::string>& args, Io io) {
    if (args.empty()) return Usage(io);
    AppArgs a;
    if (!ParseArgs(std::vector<std::string>(args.begin() + 1, args.end()), a)) return Usage(io);
    if (args[0] == "list") return RunList(a, io);
    if (args[0] == "add") return RunAdd(a, io);
    if (args[0] == "remove") return RunRemove(a, io);
    if (args[0] == "default") return RunDefault(a, io);
    return Usage(io);
}

const VerbRegistrar kRegistrar({"app",
                                "  kdxctl app list [--config PATH]\n"
                                "  kdxctl app add [--config PATH] PROGRAM N\n"
                                "  kdxctl app remove [--config PATH] PROGRAM\n"
                                "  kdxctl app default [--config PATH] N",
                                RunApp,
                                "The rules of [AppProfiles] in config.ini that choose the profile for the application in "
                                "front. list prints Enabled, Default and the rules; add makes PROGRAM (a file name, or a "
                                "whole path) choose profile N; remove drops its rule; default sets the profile of "
                                "programs no rule names (0 keeps the current one)."});

}  // namespace
}  // namespace kdx::ctl
