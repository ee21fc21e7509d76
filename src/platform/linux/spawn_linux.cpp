/*
 * Looks programs up along PATH and starts them detached by forking twice: the first child opens a
 * session, forks again and exits, and the grandchild becomes the program. The parent reaps the
 * first child, then reads a pipe that brings either the errno of a failed step or an end of file
 * once the exec has worked. A launch therefore waits for the exec but not for the program.
 */
#include "platform/linux/spawn_linux.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace kdx::linux_input {

namespace {

// stat follows symbolic links, so a link to a program counts. The regular-file test keeps out
// folders, whose execute permission only means they may be entered.
bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindExecutable(const std::string& program) {
    if (program.empty()) return std::string();
    if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : std::string();
    const char* path = std::getenv("PATH");
    // An unset and an empty PATH both get this fallback list.
    const std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry is the current folder, which a launcher must not search.
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + program;
            if (IsExecutableFile(candidate)) return candidate;
        }
        if (end == std::string::npos) return std::string();
        start = end + 1;
    }
}

bool ProcessSpawnerLinux::OnPath(const std::string& program) { return !FindExecutable(program).empty(); }

std::string ProcessSpawnerLinux::Home() {
    // HOME wins over the password database, so a user who sets it gets that folder; an empty HOME
    // counts as unset.
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

int ProcessSpawnerLinux::Spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return EINVAL;
    const std::string path = FindExecutable(argv[0]);
    if (path.empty()) return ENOENT;
    // Everything the children need is built before the fork: between fork and
    // exec only async-signal-safe calls are allowed (other threads may hold
    // the allocator's lock).
    std::vector<char*> args;
    // The pointers borrow argv's strings, which stay alive until Spawn returns; execve takes
    // non-const pointers but does not write through them.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    char** const env = environ;

    // The exec's errno comes back through this pipe; an exec that works
    // closes it (close-on-exec) with nothing written.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) < 0) return errno;
    // A failed open is not fatal: the program then keeps the agent's own standard input.
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        if (nothing >= 0) ::close(nothing);
        return error;
    }
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        // The first child comes here whether the second fork worked or not; only a failure (-1)
        // writes to the pipe. _exit skips the exit handlers and stream buffers copied from the
        // agent.
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int error = errno;
                (void)!::write(report[1], &error, sizeof error);
            }
            ::_exit(0);
        }
        // The copy made by dup2 does not inherit close-on-exec, so it stays open in the new
        // program.
        if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
        struct sigaction dflt {};
        // An ignored signal stays ignored across exec and the signal mask is inherited, so both
        // are reset here or the program would start with the agent's settings.
        dflt.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &dflt, nullptr);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(path.c_str(), args.data(), env);
        const int error = errno;
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    if (nothing >= 0) ::close(nothing);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    // This ends only when no write end is left open, which is why the parent closed its own first;
    // otherwise a successful exec would leave it waiting forever.
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // A whole int is the errno of a failed fork or exec; end of file gives n = 0 and means
    // success.
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace kdx::linux_input
