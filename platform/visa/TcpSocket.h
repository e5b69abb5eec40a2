#pragma once

#include "platform/visa/Status.h"
#include "platform/visa/Transport.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velloran::visa {

// A connected TCP stream socket with deadline-bounded I/O (poll based, no signals). Every
// wait asks the thread's interrupt check (WaitInterrupt.h) and ends with ErrorAbort when it
// answers true.
class TcpSocket {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    static Deadline deadlineAfter(Milliseconds timeout);

    // ErrorResourceNotFound when the host is unknown or refuses, ErrorTimeout when the
    // connection was not made by the deadline.
    Status connect(const std::string& host, std::uint16_t port, Deadline deadline);
    Status sendAll(std::span<const std::byte> data, Deadline deadline);
    // Receives at least one byte (got > 0) unless it fails: ErrorTimeout, or
    // ErrorConnectionLost when the peer closed the connection.
    Status receiveSome(std::span<std::byte> data, std::size_t& got, Deadline deadline);
    // Bytes that can be read without waiting, discarded.
    void drain();

    bool isOpen() const { return fd_ >= 0; }
    void close();

private:
    int fd_ = -1;
};

} // namespace velloran::visa
