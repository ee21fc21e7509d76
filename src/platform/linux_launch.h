// Launching on Linux: what the listener's calculator, command prompt, "My
// Computer" and lock functions start there. The commands come from the
// [Linux] section of config.ini (Calculator=, Terminal=, FileBrowser=);
// a key that is absent or blank means the desktop's usual program: the first
// calculator or terminal found on PATH from a short list, `xdg-open` of the
// home folder for the file browser. Lock is `loginctl lock-session`.
//
// A command is split into its words with no shell in between:
//   - blanks (spaces, tabs) separate words;
//   - 'single quotes' keep everything up to the next single quote as it is;
//   - "double quotes" keep everything up to the next double quote, where \"
//     and \\ stand for " and \ (any other backslash stays);
//   - outside quotes a backslash takes the next character as it is;
//   - quoted parts join the word they touch (--title="My term" is one word);
//   - nothing else is special: no variables, ~, wildcards, pipes or
//     redirections;
//   - an unclosed quote or a lone backslash at the end makes it invalid.
//
// The value of a [Linux] key is read as written, its quotes kept, and loses
// one pair of quotes only when it lies wholly inside them (its first
// character is a quote and the quote that closes it, by the rules above, is
// its last): 'a b' is the command a b, while 'a b' -e 'c' keeps its quotes.
//
// These are decisions only; starting the process is the ProcessSpawner's
// (platform/linux).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace kdx {

enum class HostProgram { Calculator, Terminal, FileBrowser };

inline const std::wstring LINUX_SECTION = L"Linux";
constexpr size_t LINUX_COMMAND_CHARS = 1024;

// The key of the [Linux] section that names this program's command.
const wchar_t* LinuxCommandKey(HostProgram which);
// "calculator", "terminal", "file browser".
const char* HostProgramName(HostProgram which);
// The programs looked for on PATH, in order, when no command is set (none
// for the file browser, which is xdg-open).
const std::vector<std::string>& DefaultCandidates(HostProgram which);

// The command a [Linux] value holds, by the rule above.
std::string CommandOfValue(const std::string& written);

// The words of a command by the rule above; nullopt when it is invalid.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& command);

// What the listener asked for, in Linux terms: a command line naming
// calc.exe or cmd.exe (any folder, quoted or not), the "My Computer" folder.
std::optional<HostProgram> HostProgramOfCommand(const std::wstring& commandLine);
std::optional<HostProgram> HostProgramOfFolder(const std::wstring& target);

// The words to start, or why there are none.
struct LaunchPlan {
    std::vector<std::string> argv;
    std::string problem;
};
// `configured`: the section's value (UTF-8), blank for the default.
// `onPath`: whether a program of that name can be found on PATH.
LaunchPlan PlanLaunch(HostProgram which, const std::string& configured,
                      const std::function<bool(const std::string&)>& onPath, const std::string& home);

// Starts programs for the launcher.
class ProcessSpawner {
public:
    virtual ~ProcessSpawner() = default;
    // Starts argv[0] (looked up on PATH unless it holds a slash) with these
    // arguments, as the user, detached in a session of its own, without
    // waiting for it; 0 or the errno that kept it from starting.
    virtual int Spawn(const std::vector<std::string>& argv) = 0;
    virtual bool OnPath(const std::string& program) = 0;
    virtual std::string Home() = 0;
};

// The LauncherPort of the Linux agent. Reads the [Linux] section at each
// launch (nothing is cached, as with every setting of the program) and tells
// `tell` what could not be done.
class LinuxLauncher : public LauncherPort {
public:
    LinuxLauncher(ProcessSpawner& spawner, ProfileFilePort& files, std::wstring configFile,
                  std::function<void(const std::string&)> tell);

    void OpenShellFolder(const std::wstring& target) override;
    void StartProgram(const std::wstring& commandLine, int show) override;
    void LockWorkstation() override;
    // No system folder: the listener's "<folder>\calc.exe" is only looked at
    // for its file name.
    std::wstring SystemFolder() override { return std::wstring(); }

private:
    void Start(HostProgram which);
    void Run(const std::vector<std::string>& argv, const std::string& what);

    ProcessSpawner& spawner_;
    ProfileFilePort& files_;
    std::wstring configFile_;
    std::function<void(const std::string&)> tell_;
};

}  // namespace kdx
