#include "linux/agent_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace kdx::ctl::linux_agent {

namespace {

bool Usable(const char* folder) { return folder && folder[0] == '/'; }

// The process id the holder wrote, 0 when there is none (yet).
long ReadHolder(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    long pid = 0;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9' && pid < 100000000; ++i) pid = pid * 10 + (text[i] - '0');
    return pid;
}

}  // namespace

std::string AgentLockPath(const char* xdgRuntimeDir, const char* tmpDir, uid_t uid, bool runUserExists) {
    if (Usable(xdgRuntimeDir)) return std::string(xdgRuntimeDir) + "/kdxctl-run.lock";
    const std::string id = std::to_string(uid);
    if (runUserExists) return "/run/user/" + id + "/kdxctl-run.lock";
    return std::string(Usable(tmpDir) ? tmpDir : "/tmp") + "/kdxctl-run-" + id + ".lock";
}

std::string AgentLockPath() {
    const uid_t uid = ::getuid();
    struct stat folder {};
    const std::string runUser = "/run/user/" + std::to_string(uid);
    const bool runUserExists = ::stat(runUser.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && folder.st_uid == uid;
    return AgentLockPath(std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), uid, runUserExists);
}

AgentLock::~AgentLock() {
    if (fd_ >= 0) ::close(fd_);
}

AgentLock::Result AgentLock::Take(const std::string& path, long& holder, int& error) {
    holder = 0;
    error = 0;
    // In a shared temporary folder the name could be someone else's: no
    // link is followed, and the file must be this user's own.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = errno;
        return Result::Failed;
    }
    struct stat file {};
    if (::fstat(fd, &file) < 0 || !S_ISREG(file.st_mode) || file.st_uid != ::geteuid()) {
        error = EPERM;
        ::close(fd);
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) < 0) {
        error = errno;
        if (error == EWOULDBLOCK) {
            // The holder writes its id right after it took the lock.
            for (int tries = 0; tries < 20 && (holder = ReadHolder(fd)) == 0; ++tries) ::usleep(10000);
            ::close(fd);
            return Result::Held;
        }
        ::close(fd);
        return Result::Failed;
    }
    // Held all the same when this fails; a second agent only cannot name
    // this one.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Result::Taken;
}

}  // namespace kdx::ctl::linux_agent
