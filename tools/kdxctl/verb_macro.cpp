#include <optional>

#include "base/program.h"
#include "base/utf8.h"
#include "kdxctl.h"
#include "macro/event_lines.h"
#include "macro/macro_store.h"

namespace kdx::ctl {
namespace {

// Macro files are checked before they are loaded, so nothing needs asking.
class SilentUi : public UiPort {
public:
    void MessageBox(const std::wstring&) override {}
    void RequestRepaint() override {}
    std::optional<std::wstring> AskOpenFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::wstring> AskSaveFile(const FileDialogRequest&) override { return std::nullopt; }
};


struct Session {
    SilentUi ui;
    Program program;
    explicit Session(Io io) {
        program.ports.files = &FilesOf(io);
        program.ports.ui = &ui;
    }
};

void PrintLine(Io io, const std::wstring& text) {
    const std::string bytes = ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), io.out);
    std::fputc('\n', io.out);
}

bool LoadReadable(Session& session, const std::string& file, const char* verb, Io io) {
    const std::wstring path = WideArg(file);
    if (!IsReadable(io, path) || !LoadMacros(session.program, path)) {
        std::fprintf(io.err, "kdxctl macro %s: cannot read %s\n", verb, file.c_str());
        return false;
    }
    return true;
}

int Show(const std::string& file, Io io) {
    Session session(io);
    if (!LoadReadable(session, file, "show", io)) return EXIT_FAILURE_;
    const MacroTable& table = session.program.macros;
    for (int i = 0; i < table.macroCount; ++i) {
        const MacroRecord& r = table.macros[i];
        PrintLine(io, std::to_wstring(i) + L"\t" + r.Name() + L"\trepeatMode=" + std::to_wstring(r.repeatMode) +
                          L"\trepeatCount=" + std::to_wstring(r.repeatCount) +
                          L"\tevents=" + std::to_wstring(r.eventCount));
        EventLineCollector list;
        ShowMacroEvents(session.program, list, i);
        for (const std::wstring& line : list.lines) PrintLine(io, line);
    }
    return EXIT_OK;
}

int Copy(const std::string& from, const std::string& to, Io io) {
    Session session(io);
    if (!LoadReadable(session, from, "copy", io)) return EXIT_FAILURE_;
    if (!SaveMacros(session.program, WideArg(to))) {
        std::fprintf(io.err, "kdxctl macro copy: cannot write %s\n", to.c_str());
        return EXIT_FAILURE_;
    }
    return EXIT_OK;
}

int RunMacro(const std::vector<std::string>& args, Io io) {
    if (args.size() == 2 && args[0] == "show") return Show(args[1], io);
    if (args.size() == 3 && args[0] == "copy") return Copy(args[1], args[2], io);
    return Usage(io);
}

const VerbRegistrar kRegistrar({"macro", "  kdxctl macro show FILE\n  kdxctl macro copy FROM TO", RunMacro});

}  // namespace
}  // namespace kdx::ctl
