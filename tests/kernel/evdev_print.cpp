// evdev-print NAME [SECONDS]: waits (up to SECONDS, default 10) for the input
// device called NAME, prints "ready EVENTNODE", then one line per key and
// relative-motion event ("key 29 1", "rel 0 5") until the device goes
// ("gone") or the time runs out. Before reading it tries to grab the device
// and lets go at once: "grab busy" says that another program holds it.
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long long NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int OpenByName(const std::string& name, std::string& node) {
    DIR* dir = ::opendir("/dev/input");
    if (!dir) return -1;
    int found = -1;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
        const std::string path = std::string("/dev/input/") + entry->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        char text[256] = {};
        if (::ioctl(fd, EVIOCGNAME(sizeof text - 1), text) >= 0 && name == text) {
            found = fd;
            node = path;
            break;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: evdev-print NAME [SECONDS]\n", stderr);
        return 2;
    }
    const long long deadline = NowMs() + 1000LL * (argc == 3 ? std::atoi(argv[2]) : 10);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string node;
    int fd;
    while ((fd = OpenByName(argv[1], node)) < 0) {
        if (NowMs() >= deadline) {
            std::puts("absent");
            return 1;
        }
        ::usleep(20000);
    }
    if (::ioctl(fd, EVIOCGRAB, 1) < 0) {
        std::printf("grab %s\n", errno == EBUSY ? "busy" : "failed");
    } else {
        ::ioctl(fd, EVIOCGRAB, 0);
    }
    std::printf("ready %s\n", node.c_str());
    for (;;) {
        const long long left = deadline - NowMs();
        if (left <= 0) return 0;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        input_event events[64];
        const ssize_t n = ::read(fd, events, sizeof events);
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) {
            std::puts("gone");
            return 0;
        }
        for (size_t i = 0; i < static_cast<size_t>(n) / sizeof events[0]; ++i) {
            const input_event& e = events[i];
            if (e.type == EV_KEY) std::printf("key %u %d\n", e.code, e.value);
            else if (e.type == EV_REL) std::printf("rel %u %d\n", e.code, e.value);
        }
    }
}
