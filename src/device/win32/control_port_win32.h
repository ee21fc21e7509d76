// The simulated mouse's control port: a TCP server on 127.0.0.1 only, one
// thread, one connection at a time, serving the line protocol.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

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

private:
    void Serve();
    void ServeConnection(uintptr_t client);

    SimulatedMouse& mouse_;
    static constexpr uintptr_t NO_SOCKET = ~uintptr_t{0};  // INVALID_SOCKET
    uintptr_t listener_ = NO_SOCKET;
    std::atomic<bool> stopping_{false};
    std::atomic<uintptr_t> client_{NO_SOCKET};
    uint16_t port_ = 0;
    std::thread thread_;
    bool winsockStarted_ = false;
};

}  // namespace kdx::win
