#pragma once
// A liar on a loopback port, written for the test that starts it: every client connection is
// served on a thread of its own by the test's script, until the script returns or the peer is
// destroyed (the scripts see `stop` set and their sockets shut down). Nothing here parses
// instrument messages for the client's side; the scripts do what a hostile device would.

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velloran::testing {

class LyingPeer {
public:
    // `connection` counts the client's connections from 0 (HiSLIP opens two).
    using Script = std::function<void(int fd, int connection, const std::atomic<bool>& stop)>;

    explicit LyingPeer(Script script) : script_(std::move(script)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(listener_, 8);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~LyingPeer() {
        stop_ = true;
        acceptor_.join();
        {
            std::lock_guard lock(mutex_);
            for (int fd : fds_)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : servers_)
            t.join();
        for (int fd : fds_)
            ::close(fd);
        ::close(listener_);
    }
    LyingPeer(const LyingPeer&) = delete;
    LyingPeer& operator=(const LyingPeer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string socketResource() const {
        return "TCPIP0::127.0.0.1::" + std::to_string(port_) + "::SOCKET";
    }
    std::string hislipResource() const {
        return "TCPIP0::127.0.0.1::hislip0," + std::to_string(port_) + "::INSTR";
    }

    // --- what scripts use ------------------------------------------------------------
    static bool send(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Waits `ms`, less when the peer stops; false when it stopped.
    static bool pause(const std::atomic<bool>& stop, int ms) {
        for (int waited = 0; waited < ms && !stop; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, ms - waited)));
        return !stop;
    }
    // Exactly `n` bytes; false when the client went away or the peer stops.
    static bool receive(int fd, std::string& out, std::size_t n, const std::atomic<bool>& stop) {
        out.clear();
        while (out.size() < n) {
            pollfd p{fd, POLLIN, 0};
            if (stop)
                return false;
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[4096];
            const ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0)
                return false;
            out.append(buf, static_cast<std::size_t>(got));
        }
        return true;
    }
    // One line without its '\n'.
    static bool line(int fd, std::string& out, const std::atomic<bool>& stop) {
        out.clear();
        std::string c;
        while (receive(fd, c, 1, stop)) {
            if (c == "\n")
                return true;
            out += c;
        }
        return false;
    }

    // A HiSLIP message: header and payload.
    static std::string hislip(std::uint8_t type, std::uint8_t control, std::uint32_t parameter,
                              std::string_view payload, std::uint64_t announced = ~0ull) {
        const std::uint64_t length = announced == ~0ull ? payload.size() : announced;
        std::string m = "HS";
        m += static_cast<char>(type);
        m += static_cast<char>(control);
        for (int i = 3; i >= 0; --i)
            m += static_cast<char>((parameter >> (8 * i)) & 0xFF);
        for (int i = 7; i >= 0; --i)
            m += static_cast<char>((length >> (8 * i)) & 0xFF);
        m.append(payload);
        return m;
    }
    // Reads one HiSLIP message from the client: its type and payload.
    static bool hislipMessage(int fd, std::uint8_t& type, std::string& payload,
                              const std::atomic<bool>& stop) {
        std::string head;
        if (!receive(fd, head, 16, stop))
            return false;
        type = static_cast<std::uint8_t>(head[2]);
        std::uint64_t length = 0;
        for (int i = 8; i < 16; ++i)
            length = (length << 8) | static_cast<unsigned char>(head[static_cast<std::size_t>(i)]);
        return receive(fd, payload, static_cast<std::size_t>(length), stop);
    }
    // The HiSLIP handshake of connection 0 (synchronous) or 1 (asynchronous); the asynchronous
    // channel then answers status queries with status 0 until the peer stops.
    static bool hislipHandshake(int fd, int connection, const std::atomic<bool>& stop) {
        std::uint8_t type = 0;
        std::string payload;
        if (!hislipMessage(fd, type, payload, stop))
            return false;
        if (connection == 0)
            return send(fd, hislip(1, 0, (0x0100u << 16) | 7u, ""));
        if (!send(fd, hislip(18, 0, 0x564C, "")))
            return false;
        while (hislipMessage(fd, type, payload, stop))
            if (type == 21 && !send(fd, hislip(22, 0, 0, "")))
                return false;
        return false;
    }

private:
    void acceptLoop() {
        int connection = 0;
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::lock_guard lock(mutex_);
            fds_.push_back(fd);
            const int index = connection++;
            servers_.emplace_back([this, fd, index] { script_(fd, index, stop_); });
        }
    }

    Script script_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> fds_;
    std::vector<std::thread> servers_;
};

} // namespace velloran::testing
