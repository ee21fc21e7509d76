// profile show / profile copy: a profile section of config.ini as the program
// loads and saves it.
#include <memory>

#include "base/program.h"
#include "config/config_store.h"
#include "base/utf8.h"
#include "kdxctl.h"
#include "verb_share.h"

namespace kdx::ctl {
namespace {

// Both ends are included. These limits serve show and copy; export and import check their number
// against 1..PROFILE_COUNT in verb_share.cpp.
constexpr long long LOWEST_PROFILE = 0;
constexpr long long HIGHEST_PROFILE = 7;

// The initial values stand when an option is absent. numbers keeps the plain arguments as text, so
// the caller can check how many there are before any is parsed.
struct ProfileArgs {
    std::string config = "config.ini";
    bool reset = false;
    std::vector<std::string> numbers;
};

// False on a bad option or a missing option value.
bool ParseArgs(const std::vector<std::string>& args, bool allowReset, ProfileArgs& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--config") {
            // Steps onto the value so the loop does not look at it as an option. A repeated
            // --config keeps the last path.
            if (++i == args.size()) return false;
            out.config = args[i];
        } else if (a == "--reset" && allowReset) {
            out.reset = true;
        } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            // --reset also ends here when allowReset is false, so copy answers it with the usage.
            // "-1" is let through, and ParseProfileNumber then refuses it with its range message.
            return false;
        } else {
            out.numbers.push_back(a);
        }
    }
    return true;
}

// Prints its own message on failure and leaves number untouched, so callers only return. The range
// is checked on the long long, before the cast to int could cut a large value down to a valid one.
bool ParseProfileNumber(const std::string& text, int& number, Io io) {
    long long value = 0;
    if (!ParseNumber(text, value) || value < LOWEST_PROFILE || value > HIGHEST_PROFILE) {
        std::fprintf(io.err, "kdxctl profile: bad profile number '%s' (0..7)\n", text.c_str());
        return false;
    }
    number = static_cast<int>(value);
    return true;
}

// A program with only the file port: what LoadProfile and SaveProfile need.
struct FileProgram {
    // ports.files keeps only an address, so the object behind FilesOf(io) has to outlive this
    // struct.
    std::unique_ptr<Program> program = std::make_unique<Program>();
    explicit FileProgram(Io io) { program->ports.files = &FilesOf(io); }
};

bool CheckReadable(const std::string& config, Io io) {
    if (IsReadable(io, WideArg(config))) return true;
    std::fprintf(io.err, "kdxctl profile: cannot read %s\n", config.c_str());
    return false;
}

// The checks run from cheap to costly: argument count, number, readability, then the load. A wrong
// command line thus never gets as far as the file.
int RunShow(const std::vector<std::string>& args, Io io) {
    ProfileArgs a;
    if (!ParseArgs(args, true, a) || a.numbers.size() != 1) return Usage(io);
    int number = 0;
    if (!ParseProfileNumber(a.numbers[0], number, io)) return EXIT_FAILURE_;
    if (!CheckReadable(a.config, io)) return EXIT_FAILURE_;

    FileProgram fp(io);
    if (!LoadProfile(*fp.program, WideArg(a.config), number, a.reset)) {
        std::fprintf(io.err, "kdxctl profile: cannot read %s\n", a.config.c_str());
        return EXIT_FAILURE_;
    }
    // The lines come from the loaded settings and not from the text of the file, so they show the
    // values the load arrived at.
    for (const ProfileEntry& e : ProfileEntries(fp.program->config.settings)) {
        std::fprintf(io.out, "%s=%d\n", ToUtf8(e.key).c_str(), static_cast<int>(e.value));
    }
    return EXIT_OK;
}

int RunCopy(const std::vector<std::string>& args, Io io) {
    ProfileArgs a;
    if (!ParseArgs(args, false, a) || a.numbers.size() != 2) return Usage(io);
    int from = 0, to = 0;
    // The first bad number ends the test, so only one message is printed even if both are wrong.
    if (!ParseProfileNumber(a.numbers[0], from, io) || !ParseProfileNumber(a.numbers[1], to, io)) return EXIT_FAILURE_;
    if (!CheckReadable(a.config, io)) return EXIT_FAILURE_;

    FileProgram fp(io);
    const std::wstring file = WideArg(a.config);
    if (!LoadProfile(*fp.program, file, from, false)) {
        std::fprintf(io.err, "kdxctl profile: cannot read %s\n", a.config.c_str());
        return EXIT_FAILURE_;
    }
    // Must follow the load, since SaveProfile writes whatever config.settings holds at that
    // moment.
    if (!SaveProfile(*fp.program, file, to)) {
        std::fprintf(io.err, "kdxctl profile: cannot write %s\n", a.config.c_str());
        return EXIT_FAILURE_;
    }
    return EXIT_OK;
}

int RunProfile(const std::vector<std::string>& args, Io io) {
    if (args.empty()) return Usage(io);
    // Drops the subcommand, so each handler sees its own options and arguments from index 0.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "show") return RunShow(rest, io);
    if (args[0] == "copy") return RunCopy(rest, io);
    // Export and import live in verb_share.cpp and parse their arguments by their own rules,
    // --share and --yes included.
    if (args[0] == "export") return RunProfileExport(rest, io);
    if (args[0] == "import") return RunProfileImport(rest, io);
    return Usage(io);
}

const VerbRegistrar kRegistrar({"profile",
                                "  kdxctl profile show [--config PATH] [--reset] N\n"
                                "  kdxctl profile copy [--config PATH] FROM TO\n"
                                "  kdxctl profile export [--share] [--config PATH] [--macros PATH] N FILE\n"
                                "  kdxctl profile import [--yes] [--config PATH] [--macros PATH] FILE N",
                                RunProfile,
                                "show prints profile N (0..7) of config.ini key by key, as the program loads it "
                                "(--reset: its factory settings); copy copies profile FROM over profile TO, as the "
                                "program saves it; export writes profile N to FILE as a profile file, or with "
                                "--share as a share file that carries the macros its buttons play; import reads "
                                "either kind into profile N (a share file adds its macros to Macro.dat), after "
                                "asking, unless --yes answers."});

}  // namespace
}  // namespace kdx::ctl
