// The simulated mouse's control port: a TCP server on 127.0.0.1 only, one
// thread, one connection at a time, serving the line protocol. One command
// is the port's own: "wait-exit" gets its answer (the "handles" reply) only
// when the program is about to end, so that a test can count what the
// program left open; the connection is set aside meanwhile and the next one
// is served.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kdx {
class SimulatedMouse;
}

namespace kdx::win {

class ControlPort {
public:
    explicit ControlPort(SimulatedMouse& mouse);
    ~ControlPort();
    ControlPort(const ControlPort&) = delete;
    ControlPort& operator=(const ControlPort&) = delete;

    // Binds 127.0.0.1:port (0 picks a free one) and starts serving. False
    // when the port cannot be had.
    bool Start(uint16_t port);
    // The port bound, or 0.
    uint16_t Port() const { return port_; }
    void Stop();
    // Sends these lines to every connection waiting in "wait-exit" and
    // closes it; returns once they are sent.
    void AnswerWaiting(const std::vector<std::string>& reply);

private:
    void Serve();
    // False when the connection was set aside for "wait-exit".
    bool ServeConnection(uintptr_t client);

    SimulatedMouse& mouse_;
    static constexpr uintptr_t NO_SOCKET = ~uintptr_t{0};  // INVALID_SOCKET
    uintptr_t listener_ = NO_SOCKET;
    std::atomic<bool> stopping_{false};
    std::atomic<uintptr_t> client_{NO_SOCKET};
    std::mutex waitingMutex_;
    std::vector<uintptr_t> waiting_;
    uint16_t port_ = 0;
    std::thread thread_;
    bool winsockStarted_ = false;
};

}  // namespace kdx::win
