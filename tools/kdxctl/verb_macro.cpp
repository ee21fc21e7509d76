/*
 * Loads a macro file into an in-memory Program and prints it, saves it under another path, or
 * trades single macros with a text form. RunMacro picks the subcommand, and each one builds its
 * own Session, so no table outlives a run. Existing macro files go through LoadReadable, which
 * reports its own failure, and changes reach the disk only through SaveMacros. Import parses its
 * text before it opens the macro table, so a bad text ends the run with the macro file untouched.
 */
#include <algorithm>
#include <optional>

#include "base/program.h"
#include "base/utf8.h"
#include "kdxctl.h"
#include "macro/event_lines.h"
#include "macro/macro_store.h"
#include "macro/macro_text.h"
#include "ui/macro_list.h"

namespace kdx::ctl {
namespace {

// Macro files are checked before they are loaded, so nothing needs asking.
class SilentUi : public UiPort {
public:
    // The text is dropped, so the subcommands have to print their own messages to io.err when a
    // load or save fails.
    void MessageBox(const std::wstring&) override {}
    void RequestRepaint() override {}
    std::optional<std::wstring> AskOpenFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::wstring> AskSaveFile(const FileDialogRequest&) override { return std::nullopt; }
};


// program.ports.ui points at the ui member of this same object, so a Session must stay where it
// was built: a copy or a move would leave the pointer aimed at the old one. ui is declared first
// and is therefore destroyed after program.
struct Session {
    SilentUi ui;
    Program program;
    explicit Session(Io io) {
        program.ports.files = &FilesOf(io);
        program.ports.ui = &ui;
    }
};

// Written by length and not as a C string, so a zero character inside the text would not cut the
// line short.
void PrintLine(Io io, const std::wstring& text) {
    const std::string bytes = ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), io.out);
    std::fputc('\n', io.out);
}

bool LoadReadable(Session& session, const std::string& file, const char* verb, Io io) {
    const std::wstring path = WideArg(file);
    // The load is tried only when the readability check passes, and both failures share one
    // message; verb serves only to name the subcommand in it.
    if (!IsReadable(io, path) || !LoadMacros(session.program, path)) {
        std::fprintf(io.err, "kdxctl macro %s: cannot read %s\n", verb, file.c_str());
        return false;
    }
    return true;
}

// Each macro gives one tab-separated line, its index first, followed by its event lines. The index
// is the number that export accepts.
int Show(const std::string& file, Io io) {
    Session session(io);
    if (!LoadReadable(session, file, "show", io)) return EXIT_FAILURE_;
    const MacroTable& table = session.program.macros;
    for (int i = 0; i < table.macroCount; ++i) {
        const MacroRecord& r = table.macros[i];
        PrintLine(io, std::to_wstring(i) + L"\t" + r.Name() + L"\trepeatMode=" + std::to_wstring(r.repeatMode) +
                          L"\trepeatCount=" + std::to_wstring(r.repeatCount) +
                          L"\tevents=" + std::to_wstring(r.eventCount));
        // Made anew for each macro, so its list starts empty and holds the events of macro i
        // alone.
        EventLineCollector list;
        ShowMacroEvents(session.program, list, i);
        for (const std::wstring& line : list.lines) PrintLine(io, line);
    }
    return EXIT_OK;
}

// The macros pass through the table in memory, so TO receives what SaveMacros writes and not the
// bytes of FROM.
int Copy(const std::string& from, const std::string& to, Io io) {
    Session session(io);
    if (!LoadReadable(session, from, "copy", io)) return EXIT_FAILURE_;
    if (!SaveMacros(session.program, WideArg(to))) {
        std::fprintf(io.err, "kdxctl macro copy: cannot write %s\n", to.c_str());
        return EXIT_FAILURE_;
    }
    return EXIT_OK;
}

// Splits "--file PATH" off the other arguments (file keeps its value when absent).
bool SplitFileOption(const std::vector<std::string>& args, std::string& file, std::vector<std::string>& rest) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--file") {
            // Steps onto the value, which is then taken whatever it looks like. With --file as the
            // last argument there is none, and the caller prints the usage. If the option is
            // repeated, the last path counts.
            if (++i == args.size()) return false;
            file = args[i];
        } else if (args[i].size() > 1 && args[i][0] == '-' && !(args[i][1] >= '0' && args[i][1] <= '9')) {
            // "-x" and "--all" end here, while a lone "-" or a dash before a digit, as in "-2", is
            // kept as an ordinary argument.
            return false;
        } else {
            rest.push_back(args[i]);
        }
    }
    return true;
}

// By name first (a macro may be called "2"), then by index.
int FindMacro(const MacroTable& table, const std::string& which) {
    // The count comes from a loaded file, so it is held to 0..MAX_MACROS before it bounds an index
    // into the table.
    const int count = std::clamp<int>(table.macroCount, 0, MAX_MACROS);
    const int byName = FindMacroByName(table, WideArg(which));
    if (byName < count) return byName;
    long long index = -1;
    // With three macros, "2" gives index 2 unless a macro bears that name, and "3" gives -1.
    if (ParseNumber(which, index) && index >= 0 && index < count) return static_cast<int>(index);
    return -1;
}

int Export(const std::string& file, const std::string& which, Io io) {
    Session session(io);
    if (!LoadReadable(session, file, "export", io)) return EXIT_FAILURE_;
    const int index = FindMacro(session.program.macros, which);
    if (index < 0) {
        std::fprintf(io.err, "kdxctl macro export: no macro %s in %s\n", which.c_str(), file.c_str());
        return EXIT_FAILURE_;
    }
    const std::string text = FormatMacroText(session.program.macros.macros[index]);
    // Only the formatted text goes to io.out, with no newline or message added, so redirected
    // output can serve as the TEXTFILE of import.
    std::fwrite(text.data(), 1, text.size(), io.out);
    return EXIT_OK;
}

int Import(const std::string& file, const std::string& textFile, Io io) {
    std::string bytes;
    if (StoreOf(io).ReadWhole(WideArg(textFile), bytes) != FileStorePort::ReadResult::Ok) {
        std::fprintf(io.err, "kdxctl macro import: cannot read %s\n", textFile.c_str());
        return EXIT_FAILURE_;
    }
    const MacroTextRead read = ParseMacroText(bytes);
    // No record means the text did not parse; the error then carries the line number and reason to
    // print.
    if (!read.record) {
        std::fprintf(io.err, "kdxctl macro import: %s line %d: %s\n", textFile.c_str(), read.error.line,
                     read.error.message.c_str());
        return EXIT_FAILURE_;
    }
    Session session(io);
    // A macro file that is not there yet is made.
    const std::wstring path = WideArg(file);
    // A file that exists but cannot be loaded ends the import here. Going on would save a table
    // without its macros over it.
    if (FilesOf(io).Exists(path) && !LoadReadable(session, file, "import", io)) return EXIT_FAILURE_;
    MacroTable& table = session.program.macros;
    const int count = std::clamp<int>(table.macroCount, 0, MAX_MACROS);
    const int index = FindMacroByName(table, read.record->Name());
    // An index equal to count means the name is new. Only a new macro needs a free slot, so
    // replacing one still works in a full table.
    if (index == count && count >= MAX_MACROS) {
        std::fprintf(io.err, "kdxctl macro import: %s already holds %d macros\n", file.c_str(), MAX_MACROS);
        return EXIT_FAILURE_;
    }
    // With three macros, a new name goes to slot 3 and macroCount becomes 4; the name of macro 1
    // overwrites slot 1 and the count stays 3.
    table.macros[index] = *read.record;
    if (index == count) table.macroCount = static_cast<int16_t>(count + 1);
    if (!SaveMacros(session.program, path)) {
        std::fprintf(io.err, "kdxctl macro import: cannot write %s\n", file.c_str());
        return EXIT_FAILURE_;
    }
    // count still holds the number from before the addition, so the comparison tells "added" from
    // "replaced" even though macroCount has changed.
    PrintLine(io, std::wstring(index == count ? L"added" : L"replaced") + L" macro " + std::to_wstring(index) + L": " +
                      read.record->Name());
    return EXIT_OK;
}

int RunMacro(const std::vector<std::string>& args, Io io) {
    if (args.size() == 2 && args[0] == "show") return Show(args[1], io);
    if (args.size() == 3 && args[0] == "copy") return Copy(args[1], args[2], io);
    if (!args.empty() && (args[0] == "export" || args[0] == "import")) {
        std::string file = "Macro.dat";
        std::vector<std::string> rest;
        // The subcommand itself is cut off first, so rest must hold exactly one item: the macro to
        // export or the text file to import.
        if (!SplitFileOption(std::vector<std::string>(args.begin() + 1, args.end()), file, rest) || rest.size() != 1)
            return Usage(io);
        return args[0] == "export" ? Export(file, rest[0], io) : Import(file, rest[0], io);
    }
    return Usage(io);
}

const VerbRegistrar kRegistrar({"macro",
                                "  kdxctl macro show FILE\n  kdxctl macro copy FROMFILE TOFILE\n"
                                "  kdxctl macro export [--file MACROFILE] NAME|INDEX\n"
                                "  kdxctl macro import [--file MACROFILE] TEXTFILE",
                                RunMacro,
                                "show lists every macro of a macro file with its events; copy writes the macros of "
                                "FROMFILE to TOFILE as the program saves them; export prints one macro, by name or "
                                "index, as text; import adds the macro of such a text to MACROFILE, or replaces the "
                                "macro of the same name. Import while KDX_Lumo is not running, or it saves its own "
                                "table over the file."});

}  // namespace
}  // namespace kdx::ctl
