#pragma once
// A test's own end of a loopback TCP connection to the simulator, with nothing of the VISA
// layer in between: for the bytes a well-behaved driver never sends.

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace velloran::testing {

class RawClient {
public:
    explicit RawClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawClient() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RawClient(RawClient&& o) noexcept
        : fd_(std::exchange(o.fd_, -1)), in_(std::move(o.in_)), closed_(o.closed_) {}
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }

    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Exactly n bytes, or what came before the peer closed or `wait` ran out.
    std::string read(std::size_t n, std::chrono::milliseconds wait = std::chrono::seconds(30)) {
        while (in_.size() < n && receive(wait)) {
        }
        const std::string out = in_.substr(0, n);
        in_.erase(0, out.size());
        return out;
    }
    // One line, '\n' included; empty when none came.
    std::string readLine(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
        std::size_t end;
        while ((end = in_.find('\n')) == std::string::npos)
            if (!receive(wait))
                return {};
        const std::string out = in_.substr(0, end + 1);
        in_.erase(0, end + 1);
        return out;
    }
    // True when the peer closes (after any bytes it still sends) within `wait`.
    bool closedByPeer(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
        while (receive(wait)) {
        }
        return closed_;
    }

private:
    bool receive(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0)
            return false;
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        in_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    std::string in_;
    bool closed_ = false;
};

} // namespace velloran::testing
