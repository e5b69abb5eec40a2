/*
 * Runs a non-blocking socket against absolute deadlines. Connecting, sending and receiving try the
 * system call first, poll in waitFor when it would block, and then go on from there. A descriptor
 * of -1 means closed: connect stores a descriptor only once the connection stands, and sending or
 * receiving without one reports a lost connection.
 */
#include "platform/visa/TcpSocket.h"

#include "platform/visa/WaitInterrupt.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace velloran::visa {
namespace {

int remainingMs(TcpSocket::Deadline deadline) {
    // The cast rounds down, so 0.9 ms left counts as 0. The cap below keeps the count within the
    // range of int.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(left.count());
}

enum class Wait { Ready, Timeout, Interrupted };

// Waits for `events` in slices, so that the thread's interrupt check is asked while it waits.
Wait waitFor(int fd, short events, TcpSocket::Deadline deadline) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int left = remainingMs(deadline);
        const int slice = std::min(left, static_cast<int>(kInterruptSlice.count()));
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, slice);
        // An error or hang-up on the socket also counts as ready; the system call that follows
        // then reports it.
        if (r > 0)
            return Wait::Ready;
        if (r < 0 && errno != EINTR)
            return Wait::Ready; // let the following call report the error
        if (interrupted(std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)))
            return Wait::Interrupted;
        // Only a slice that covered all the time left ends in a time-out; a shorter slice or a
        // signal goes round again. With the deadline already past, the socket is still polled once
        // with a zero wait.
        if (r == 0 && slice == left)
            return Wait::Timeout;
    }
}

// Meant for a wait that did not end in Ready, which would come out as a time-out here.
Status statusOf(Wait w) {
    return w == Wait::Interrupted ? Status::ErrorAbort : Status::ErrorTimeout;
}

} // namespace

TcpSocket::~TcpSocket() {
    close();
}

// The source is left at -1, so its destructor does not close the descriptor that has moved here.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    // Without this test a self-move would close the connection it is meant to keep.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

TcpSocket::Deadline TcpSocket::deadlineAfter(Milliseconds timeout) {
    return std::chrono::steady_clock::now() + timeout;
}

void TcpSocket::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

Status TcpSocket::connect(const std::string& host, std::uint16_t port, Deadline deadline) {
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list)
        return Status::ErrorResourceNotFound;
    // Addresses are tried in turn under the one deadline. A refusal leaves this value alone, so a
    // time-out on one address is still reported when a later one refuses.
    Status result = Status::ErrorResourceNotFound;
    for (addrinfo* a = list; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect finishes in the background. Writability says that it is over, and
        // SO_ERROR says whether it succeeded.
        if (r != 0 && errno == EINPROGRESS) {
            if (const Wait w = waitFor(fd, POLLOUT, deadline); w != Wait::Ready) {
                ::close(fd);
                result = statusOf(w);
                if (w == Wait::Interrupted)
                    break;
                continue;
            }
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            r = err == 0 ? 0 : -1;
        }
        if (r != 0) {
            ::close(fd);
            continue;
        }
        // Short commands go out at once instead of being held back to be merged with later data.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        fd_ = fd;
        result = Status::Success;
        break;
    }
    ::freeaddrinfo(list);
    return result;
}

Status TcpSocket::sendAll(std::span<const std::byte> data, Deadline deadline) {
    if (fd_ < 0)
        return Status::ErrorConnectionLost;
    while (!data.empty()) {
        // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of a signal that would end the
        // process.
        const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            // The kernel may take part of the data; the loop goes on with the remainder. After a
            // failure some bytes may already have been sent.
            data = data.subspan(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const Wait w = waitFor(fd_, POLLOUT, deadline); w != Wait::Ready)
                return statusOf(w);
            continue;
        }
        return errno == EPIPE || errno == ECONNRESET ? Status::ErrorConnectionLost
                                                     : Status::ErrorIo;
    }
    return Status::Success;
}

Status TcpSocket::receiveSome(std::span<std::byte> data, std::size_t& got, Deadline deadline) {
    got = 0;
    if (fd_ < 0)
        return Status::ErrorConnectionLost;
    for (;;) {
        const ssize_t n = ::recv(fd_, data.data(), data.size(), 0);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return Status::Success;
        }
        // Zero means that the peer closed its side. An empty buffer would give zero too, so
        // callers must pass room for at least one byte.
        if (n == 0)
            return Status::ErrorConnectionLost;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (const Wait w = waitFor(fd_, POLLIN, deadline); w != Wait::Ready)
                return statusOf(w);
            continue;
        }
        return errno == ECONNRESET ? Status::ErrorConnectionLost : Status::ErrorIo;
    }
}

void TcpSocket::drain() {
    std::byte scratch[4096];
    // Stops at the first call that yields no data, be it an empty queue, a closed peer or an
    // error. The descriptor stays open, so the next receive meets that condition itself.
    while (fd_ >= 0 && ::recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
}

} // namespace velloran::visa
