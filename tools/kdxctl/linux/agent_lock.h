// One kdxctl run per user: the systemd user unit and the autostart entry may
// both be installed, or the agent started again by hand, and two agents
// would carry out every press twice (Ctrl+C typed twice, two DPI steps). The
// agent holds a lock (flock) on a file of the user's for as long as it runs;
// a second one finds it held, reads the first one's process id from it and
// refuses. The kernel lets go of the lock when the process ends, however it
// ends, so a crash leaves nothing to clean up.
#pragma once

#include <sys/types.h>

#include <string>

namespace kdx::ctl::linux_agent {

// Where the lock lives: $XDG_RUNTIME_DIR (the login's own folder, made by
// logind, gone at logout); else /run/user/UID when it is there; else the
// temporary folder ($TMPDIR or /tmp), under a name that holds the user id.
// Empty or relative values do not count.
std::string AgentLockPath(const char* xdgRuntimeDir, const char* tmpDir, uid_t uid, bool runUserExists);
// The same from this process's environment and the file system.
std::string AgentLockPath();

class AgentLock {
public:
    enum class Result { Taken, Held, Failed };

    AgentLock() = default;
    ~AgentLock();
    AgentLock(const AgentLock&) = delete;
    AgentLock& operator=(const AgentLock&) = delete;

    // Taken: this process holds it from now on. Held: another process does
    // (its id in `holder`, 0 if it has not written it yet). Failed: the file
    // cannot be made or is not this user's own (`error`: errno).
    Result Take(const std::string& path, long& holder, int& error);

private:
    int fd_ = -1;
};

}  // namespace kdx::ctl::linux_agent
