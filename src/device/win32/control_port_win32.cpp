/*
 * Answers text commands for a simulated mouse over a loopback TCP socket. Start binds the listener
 * and launches one thread, where Serve accepts a client and ServeConnection cuts its bytes into
 * lines, each answered through HandleControlLine. A client that asks to wait goes into a shared
 * list and is answered later by AnswerWaiting. Stop ends the thread by breaking the socket calls
 * it blocks in.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "device/win32/control_port_win32.h"

#include <string>

#include "device/simulated_mouse.h"

namespace kdx::win {

namespace {

constexpr size_t MAX_LINE = 4096;

bool SendAll(SOCKET s, const std::string& text) {
    size_t sent = 0;
    // send may take only part of the text: if 512 of 600 bytes go, the next round starts at offset
    // 512 with 88 left.
    while (sent < text.size()) {
        const int n = ::send(s, text.data() + sent, static_cast<int>(text.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ControlPort::ControlPort(SimulatedMouse& mouse) : mouse_(mouse) {
    WSADATA data;
    winsockStarted_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

ControlPort::~ControlPort() {
    Stop();
    if (winsockStarted_) ::WSACleanup();
}

bool ControlPort::Start(uint16_t port) {
    if (!winsockStarted_ || listener_ != NO_SOCKET) return false;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    // The loopback address only: the port drives the mouse and must not be
    // reachable from another machine.
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 4) != 0) {
        ::closesocket(s);
        return false;
    }
    int length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ::ntohs(address.sin_port);
    listener_ = static_cast<uintptr_t>(s);
    stopping_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void ControlPort::Stop() {
    if (listener_ == NO_SOCKET) return;
    // Set before the sockets are broken, so that Serve, woken by a failed accept, sees it and
    // leaves instead of trying again.
    stopping_ = true;
    ::closesocket(static_cast<SOCKET>(listener_));
    const uintptr_t client = client_.exchange(NO_SOCKET);
    if (client != NO_SOCKET) ::shutdown(static_cast<SOCKET>(client), SD_BOTH);
    if (thread_.joinable()) thread_.join();
    // Only after the join, when Serve can add no more waiters.
    AnswerWaiting({"ERR the port stopped", "."});
    listener_ = NO_SOCKET;
    port_ = 0;
}

void ControlPort::Serve() {
    while (!stopping_) {
        SOCKET client = ::accept(static_cast<SOCKET>(listener_), nullptr, nullptr);
        if (client == INVALID_SOCKET) {
            if (stopping_) break;
            continue;
        }
        client_ = static_cast<uintptr_t>(client);
        // client_ is published before stopping_ is read: a Stop that came too early to find the
        // socket there has already set the flag, so the connection is not served.
        const bool done = stopping_ || ServeConnection(static_cast<uintptr_t>(client));
        client_ = NO_SOCKET;
        if (done) ::closesocket(client);
    }
}

bool ControlPort::ServeConnection(uintptr_t socket) {
    const SOCKET client = static_cast<SOCKET>(socket);
    std::string pending;
    char buffer[512];
    for (;;) {
        const int n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return true;
        pending.append(buffer, static_cast<size_t>(n));
        size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == "wait-exit") {
                std::lock_guard<std::mutex> guard(waitingMutex_);
                // The socket now belongs to waiting_; returning false keeps Serve from closing it,
                // and anything left in pending is dropped.
                waiting_.push_back(socket);
                return false;
            }
            std::string reply;
            for (const std::string& l : HandleControlLine(mouse_, line)) reply += l + "\n";
            if (!SendAll(client, reply)) return true;
        }
        // Complete lines are already gone from pending, so this bounds the unfinished one: 4097
        // bytes without a newline end the connection.
        if (pending.size() > MAX_LINE) {
            SendAll(client, "ERR line too long\n.\n");
            return true;
        }
    }
}

void ControlPort::AnswerWaiting(const std::vector<std::string>& reply) {
    std::vector<uintptr_t> waiting;
    {
        std::lock_guard<std::mutex> guard(waitingMutex_);
        // Taken out under the lock, so each socket is answered and closed by one call, and a slow
        // client does not hold the lock.
        waiting.swap(waiting_);
    }
    std::string text;
    for (const std::string& l : reply) text += l + "\n";
    for (uintptr_t socket : waiting) {
        const SOCKET client = static_cast<SOCKET>(socket);
        SendAll(client, text);
        ::shutdown(client, SD_SEND);
        ::closesocket(client);
    }
}

}  // namespace kdx::win
