/*
 * Turns the listener's Windows-style requests into Linux commands and hands them to the spawner. A
 * command line or folder is first reduced to a HostProgram; its setting is then read, made into
 * bytes, freed of quotes that enclose it whole, and either split into words or replaced by a
 * default. The resulting plan holds words to start or a problem to report. Unknown requests,
 * problems and failed starts all end at the tell callback, when there is one. Locking the screen
 * skips the planning.
 */
#include "platform/linux_launch.h"

#include <cstring>
#include <cwctype>

#include "base/utf8.h"

namespace kdx {

namespace {

const std::wstring MY_COMPUTER = L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::wstring Lowered(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
    return text;
}

// config.ini is read a byte a character where it has no UTF-16 mark (the
// portable codec): a file written on Linux holds UTF-8, and those
// characters are its bytes. Other text (a UTF-16 file's) is made UTF-8.
std::string CommandBytes(const std::wstring& value) {
    std::string bytes;
    for (wchar_t c : value) {
        // A character above 0xFF cannot stand for a single byte, so the value was real text and is
        // converted whole, dropping the bytes gathered so far.
        if (static_cast<uint32_t>(c) > 0xFF) return ToUtf8(value);
        bytes.push_back(static_cast<char>(c));
    }
    // An e with an acute accent in a UTF-8 file arrives as the characters C3 A9, whose bytes are
    // valid UTF-8 and are kept. The single character E9 is not valid as a byte on its own, so it
    // is converted to C3 A9.
    return FromUtf8(bytes) ? bytes : ToUtf8(value);
}

}  // namespace

const wchar_t* LinuxCommandKey(HostProgram which) {
    switch (which) {
    case HostProgram::Calculator: return L"Calculator";
    case HostProgram::Terminal: return L"Terminal";
    case HostProgram::FileBrowser: return L"FileBrowser";
    }
    return L"";
}

const char* HostProgramName(HostProgram which) {
    switch (which) {
    case HostProgram::Calculator: return "calculator";
    case HostProgram::Terminal: return "terminal";
    case HostProgram::FileBrowser: return "file browser";
    }
    return "";
}

const std::vector<std::string>& DefaultCandidates(HostProgram which) {
    // The distribution's own choice first where it makes one
    // (x-terminal-emulator on Debian and its derivatives), then the desktops'
    // own programs, then the plain ones.
    static const std::vector<std::string> kCalculators = {"gnome-calculator", "kcalc",        "mate-calc",
                                                          "galculator",       "qalculate-gtk", "xcalc"};
    static const std::vector<std::string> kTerminals = {
        "x-terminal-emulator", "gnome-terminal", "kgx",       "ptyxis", "konsole", "xfce4-terminal",
        "mate-terminal",       "lxterminal",     "alacritty", "kitty",  "foot",    "xterm"};
    // The file browser has no candidates, because PlanLaunch answers for it before it looks at
    // this list.
    static const std::vector<std::string> kNone;
    switch (which) {
    case HostProgram::Calculator: return kCalculators;
    case HostProgram::Terminal: return kTerminals;
    case HostProgram::FileBrowser: return kNone;
    }
    return kNone;
}

std::string CommandOfValue(const std::string& written) {
    if (written.size() < 2 || (written[0] != '\'' && written[0] != '"')) return written;
    const char quote = written[0];
    // Finds the quote that closes the first one. Inside double quotes an escaped quote or
    // backslash is stepped over, so it cannot be taken for the closing one.
    size_t close = 1;
    for (; close < written.size() && written[close] != quote; ++close)
        if (quote == '"' && written[close] == '\\' && close + 1 < written.size() &&
            (written[close + 1] == '"' || written[close + 1] == '\\'))
            ++close;
    // In 'a b' -e 'c' the first quote closes at index 4 and the last index is 11, so the value
    // stays as it is. An unclosed quote also leaves it unchanged, for SplitCommandLine to reject.
    // Only the outer pair goes: escapes inside are left for the split. Two quotes with nothing
    // between them give an empty command, which means the default.
    return close == written.size() - 1 ? written.substr(1, written.size() - 2) : written;
}

std::optional<std::vector<std::string>> SplitCommandLine(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word being empty, so that a pair of quotes with nothing inside still makes a
    // word: a '' b gives three words, the second one empty.
    bool inWord = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (IsBlank(c)) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            const size_t close = command.find('\'', i + 1);
            if (close == std::string::npos) return std::nullopt;
            word.append(command, i + 1, close - i - 1);
            inWord = true;
            // Leaves i on the closing quote; the loop's own step moves past it, and text that
            // touches the quote continues the same word.
            i = close;
        } else if (c == '"') {
            size_t j = i + 1;
            for (; j < command.size() && command[j] != '"'; ++j) {
                if (command[j] == '\\' && j + 1 < command.size() && (command[j + 1] == '"' || command[j + 1] == '\\'))
                    ++j;
                // After an escape j already points at the escaped character, so the backslash
                // itself is dropped; before any other character the backslash is added like the
                // rest.
                word += command[j];
            }
            if (j == command.size()) return std::nullopt;
            inWord = true;
            i = j;
        } else if (c == '\\') {
            if (i + 1 == command.size()) return std::nullopt;
            word += command[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    // A blank command gives an empty list, not nullopt; PlanLaunch relies on the difference to
    // tell "use the default" from "invalid".
    return words;
}

std::optional<HostProgram> HostProgramOfCommand(const std::wstring& commandLine) {
    std::wstring text = commandLine;
    while (!text.empty() && (text.back() == L'"' || text.back() == L' ')) text.pop_back();
    // With the closing quotes and spaces gone, what follows the last separator is the file name:
    // "C:\Windows\calc.exe" in quotes gives calc.exe. A space separates too, so a command line
    // with arguments is judged by its last piece and does not match.
    const size_t slash = text.find_last_of(L"\\/\" ");
    const std::wstring file = Lowered(slash == std::wstring::npos ? text : text.substr(slash + 1));
    if (file == L"calc.exe") return HostProgram::Calculator;
    if (file == L"cmd.exe") return HostProgram::Terminal;
    return std::nullopt;
}

std::optional<HostProgram> HostProgramOfFolder(const std::wstring& target) {
    // Both sides are lowered so that the hexadecimal letters match in either case.
    if (Lowered(target) == Lowered(MY_COMPUTER)) return HostProgram::FileBrowser;
    return std::nullopt;
}

LaunchPlan PlanLaunch(HostProgram which, const std::string& configured,
                      const std::function<bool(const std::string&)>& onPath, const std::string& home) {
    LaunchPlan plan;
    const std::string key = ToUtf8(LinuxCommandKey(which));
    const std::optional<std::vector<std::string>> words = SplitCommandLine(configured);
    // An invalid command is reported and does not fall back to the default, so the user learns
    // that the setting was not used.
    if (!words) {
        plan.problem = key + "= in the [Linux] section of config.ini has an unclosed quote or ends in a "
                       "backslash: " + configured;
        return plan;
    }
    if (!words->empty()) {
        // Configured words are not checked against PATH here; a missing program shows up later as
        // the error from Spawn.
        plan.argv = *words;
        return plan;
    }
    if (which == HostProgram::FileBrowser) {
        plan.argv = {"xdg-open", home.empty() ? std::string("/") : home};
        return plan;
    }
    // The first candidate found wins, so the order of the list is the order of preference. Only
    // the name goes into the plan, and the spawner looks it up again.
    for (const std::string& candidate : DefaultCandidates(which)) {
        if (onPath(candidate)) {
            plan.argv = {candidate};
            return plan;
        }
    }
    plan.problem = std::string("no ") + HostProgramName(which) + " found on PATH (looked for " +
                   Joined(DefaultCandidates(which)) + "); name one with " + key +
                   "= in the [Linux] section of config.ini";
    return plan;
}

// The spawner and the file port are kept as references and must outlive the launcher. tell may be
// empty, in which case failures pass silently.
LinuxLauncher::LinuxLauncher(ProcessSpawner& spawner, ProfileFilePort& files, std::wstring configFile,
                             std::function<void(const std::string&)> tell)
    : spawner_(spawner), files_(files), configFile_(std::move(configFile)), tell_(std::move(tell)) {}

void LinuxLauncher::Run(const std::vector<std::string>& argv, const std::string& what) {
    const int error = spawner_.Spawn(argv);
    if (error != 0 && tell_) tell_("cannot start " + what + " (" + Joined(argv) + "): " + std::strerror(error));
}

void LinuxLauncher::Start(HostProgram which) {
    // Read with its quotes: they are the command's own unless they hold it whole.
    const std::string configured = CommandOfValue(
        CommandBytes(files_.ReadAsWritten(configFile_, LINUX_SECTION, LinuxCommandKey(which), LINUX_COMMAND_CHARS)));
    // The lambda is used only during this call, so holding this is enough. The home folder is
    // asked for at each launch, although only the file browser's default uses it.
    const LaunchPlan plan = PlanLaunch(
        which, configured, [this](const std::string& name) { return spawner_.OnPath(name); }, spawner_.Home());
    if (!plan.problem.empty()) {
        if (tell_) tell_(plan.problem);
        return;
    }
    Run(plan.argv, std::string("the ") + HostProgramName(which));
}

void LinuxLauncher::OpenShellFolder(const std::wstring& target) {
    const std::optional<HostProgram> which = HostProgramOfFolder(target);
    if (which) Start(*which);
    else if (tell_) tell_("no Linux counterpart of the folder " + ToUtf8(target));
}

// The unnamed second parameter, the window's show state, is ignored.
void LinuxLauncher::StartProgram(const std::wstring& commandLine, int) {
    const std::optional<HostProgram> which = HostProgramOfCommand(commandLine);
    if (which) Start(*which);
    else if (tell_) tell_("no Linux counterpart of " + ToUtf8(commandLine));
}

// Goes straight to Run, with no setting to replace the command. Spawn does not wait for the
// program, so only a failure to start loginctl is told, not a failure of the lock itself.
void LinuxLauncher::LockWorkstation() { Run({"loginctl", "lock-session"}, "the screen lock"); }

}  // namespace kdx
