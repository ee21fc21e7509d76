#include "kdxctl.h"

#include "base/utf8.h"
#include "config/profile_file.h"
#ifdef _WIN32
#include "config/win32/code_page_codec_win32.h"
#include "config/win32/file_store_win32.h"
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kdx::ctl {

namespace {

std::vector<Verb>& Verbs() {
    static std::vector<Verb> verbs;
    return verbs;
}

}  // namespace

VerbRegistrar::VerbRegistrar(const Verb& verb) { Verbs().push_back(verb); }

std::vector<Verb> SortedVerbs() {
    std::vector<Verb> verbs = Verbs();
    std::sort(verbs.begin(), verbs.end(), [](const Verb& a, const Verb& b) { return std::strcmp(a.name, b.name) < 0; });
    return verbs;
}

int Usage(Io io) {
    std::fprintf(io.err, "usage:\n");
    for (const Verb& v : SortedVerbs()) std::fprintf(io.err, "%s\n", v.usage);
    return EXIT_USAGE;
}

int Run(const std::vector<std::string>& args, Io io) {
    if (args.empty()) return Usage(io);
    // Paths and names are taken as UTF-8; text that is not cannot name
    // anything reliably (an overlong "/" would slip past a check for one).
    for (const std::string& arg : args) {
        if (!FromUtf8(arg)) {
            std::fprintf(io.err, "kdxctl: an argument is not valid UTF-8\n");
            return EXIT_USAGE;
        }
    }
    // The usual spellings of a request for help.
    const std::string first = args[0] == "--help" || args[0] == "-h" ? std::string("help") : args[0];
    for (const Verb& v : Verbs()) {
        if (first == v.name) return v.run(std::vector<std::string>(args.begin() + 1, args.end()), io);
    }
    return Usage(io);
}

int Run(int argc, char** argv, FILE* out, FILE* err) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Run(args, Io{out, err, &SystemFiles(), nullptr, stdin});
}

int RunWide(int argc, wchar_t** argv, FILE* out, FILE* err) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(ToUtf8(argv[i]));
    return Run(args, Io{out, err, &SystemFiles(), nullptr, stdin});
}

FileStorePort& SystemStore() {
    // The program's own store on each system: on Windows the Win32 one, whose
    // replacement is one MoveFileExW, exactly as KDX_Lumo.exe saves.
#ifdef _WIN32
    static win::Win32FileStore store;
#else
    static NativeFileStore store;
#endif
    return store;
}

ProfileFilePort& SystemFiles() {
    // Files without a byte-order mark are in the system's code page on
    // Windows, as the program reads them.
#ifdef _WIN32
    static PortableProfileFile files(SystemStore(), win::SystemAnsiCodec());
#else
    static PortableProfileFile files(SystemStore());
#endif
    return files;
}

ProfileFilePort& FilesOf(Io io) { return io.files != nullptr ? *io.files : SystemFiles(); }

FileStorePort& StoreOf(Io io) { return io.store != nullptr ? *io.store : SystemStore(); }

bool IsReadable(Io io, const std::wstring& file) {
    ProfileFilePort& files = FilesOf(io);
    // Read first: reading brings back a file an interrupted save moved aside.
    return files.TryReadMany(file, {}).has_value() && files.Exists(file);
}

std::wstring WideArg(const std::string& arg) { return FromUtf8(arg).value_or(std::wstring()); }

bool SplitConfigOption(const std::vector<std::string>& args, std::string& config, std::vector<std::string>& rest) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--config") {
            if (++i == args.size()) return false;
            config = args[i];
        } else if (args[i].size() > 1 && args[i][0] == '-' && !(args[i][1] >= '0' && args[i][1] <= '9')) {
            return false;
        } else {
            rest.push_back(args[i]);
        }
    }
    return true;
}

bool ParseNumber(const std::string& text, long long& value) {
    if (text.empty()) return false;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.c_str() + (hex ? 2 : 0);
    if (*begin == '\0' || *begin == '+' || *begin == ' ') return false;
    if (hex && *begin == '-') return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(begin, &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0') return false;
    value = v;
    return true;
}

}  // namespace kdx::ctl
