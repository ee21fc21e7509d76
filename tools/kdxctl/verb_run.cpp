// run: the Linux agent that carries out the mouse's host-side buttons (see
// agent.h). Built on Linux only: on Windows the program itself does this.
#include <cstdio>

#include "agent.h"

namespace kdx::ctl {
namespace {

// The adjacent literals join into one string, so each line needs its own \n. RunRun prints it with
// fputs, not as a format, so a percent sign would need no doubling. The options named here have to
// be kept in step with the loop in RunRun.
const char* const HELP =
    "usage: kdxctl run [--config PATH] [--macros PATH]\n"
    "\n"
    "Carries out the KORVIX3's host-side buttons on Linux, as the Windows program's resident\n"
    "driver does, until SIGINT (Ctrl+C), SIGTERM, SIGHUP or SIGQUIT:\n"
    "  - pushes the current profile of config.ini ([Init] CurConfig) to the mouse and waits for\n"
    "    the click that starts the driver (\"Configuration done,click key [N] to start driver\");\n"
    "  - DPI up, down and cycle: the DPI report to the mouse, the level saved to config.ini;\n"
    "  - copy, paste, select all, undo, close window (Alt+F4), mute, and macros: keys and mouse\n"
    "    buttons typed through a virtual keyboard and mouse made with /dev/uinput;\n"
    "  - lock: loginctl lock-session; calculator, command prompt (a terminal) and My Computer\n"
    "    (the file browser): the commands of the [Linux] section of config.ini, Calculator=,\n"
    "    Terminal= and FileBrowser=, started as you, detached, without a shell (words split at\n"
    "    blanks; '...' and \"...\" keep blanks, a backslash takes the next character as it is);\n"
    "    unset, a calculator and a terminal found on PATH, and xdg-open of your home folder;\n"
    "  - next profile: loads and pushes the next profile, saved to config.ini.\n"
    "When the mouse is unplugged it waits for it, and pushes the profile again once it is back\n"
    "and has settled (half a second; up to three tries); so it does when the computer wakes up.\n"
    "On any of these signals it lets go of every key and button it holds, removes the virtual\n"
    "device, sends the mouse its close report and exits 0.\n"
    "\n"
    "It reads only the mouse's vendor collections (hidraw) and never grabs its pointer.\n"
    "Needs /dev/uinput and the mouse's hidraw nodes open to you: see packaging/linux and the\n"
    "README (\"The buttons on Linux\") for the udev rules, a systemd user unit and an autostart\n"
    "entry.\n"
    "\n"
    "  --config PATH   config.ini to use (default: config.ini in the current folder)\n"
    "  --macros PATH   the macro file (default: Macro.dat beside config.ini)\n";

// The arguments are read completely before any agent system is asked for or made, so a wrong
// command line ends with the usage and leaves the devices alone.
int RunRun(const std::vector<std::string>& args, Io io) {
    RunOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        // Takes effect as soon as the loop reaches it, so a bad argument after it goes unseen,
        // while one before it has already led to the usage. In "--config --help" the second word
        // is the path, because values are skipped.
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(HELP, io.out);
            return EXIT_OK;
        }
        // Without a following argument the test fails and the option falls through to the usage
        // below, so args[i + 1] is read only when it exists.
        if ((args[i] == "--config" || args[i] == "--macros") && i + 1 < args.size()) {
            (args[i] == "--config" ? options.config : options.macros) = args[i + 1];
            // Skips the value; the loop's own step then moves on. With --config at 0 and its path
            // at 1, the next argument looked at is 2.
            ++i;
            continue;
        }
        // Plain words end here as well: the verb takes options only.
        return Usage(io);
    }
    // A lent system takes precedence and is only borrowed: it is used by reference and not freed
    // here. A null pointer means none was lent, and one is made below.
    if (AgentSystem* lent = LentAgentSystem()) return RunAgent(*lent, options, io);
    // Held in a local because RunAgent works on a reference obtained from it; the system must live
    // until RunAgent has returned, and is destroyed after that.
    const std::unique_ptr<OwnedAgentSystem> system = MakeSystemAgent();
    return RunAgent(system->System(), options, io);
}

// RunRun has internal linkage, so this registration is the only way the verb is reached from
// outside.
const VerbRegistrar kRegistrar({"run", "  kdxctl run [--config PATH] [--macros PATH]\n  kdxctl run --help", RunRun,
                                "Linux only: the resident agent. Pushes the current profile, waits for the activation "
                                "click, then carries out the host-side buttons (DPI steps, shortcuts, lock, programs, "
                                "next profile, macros) through a virtual keyboard and mouse made with /dev/uinput, until "
                                "SIGINT or SIGTERM. run --help says more."});

}  // namespace
}  // namespace kdx::ctl
