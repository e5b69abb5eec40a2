#pragma once
// The module bus over a local stream socket: how a process reaches calibration modules that
// another process serves under its own kusbtmc (the analyzer simulator's, say). Each request
// is an operation byte and its fields; numbers are 32-bit little-endian, texts and byte
// blocks a count and their bytes.
//   'L' class                          -> count, then per member: path, has-id byte, id
//   'O' path class share flags 32-bit  -> ok byte; the connection is then the opened path:
//       'C' code in outSize data       -> ok byte, out (outSize bytes); `data` carries the
//                                         bytes a host-to-device send request points at (a
//                                         pointer means nothing in the other process), and
//                                         is empty for every other request
//       'R' size                       -> ok byte, data (at most size bytes)
//       'W' data                       -> ok byte, bytes taken
//   'N'                                -> a byte '!' after every device change, until closed

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/types.h>

namespace velloran::usbcal::wire {

// No block of the protocol is larger: a request announcing more is refused.
inline constexpr std::size_t kMaxBlock = std::size_t(16) << 20;

inline bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// How a client waits for the answer to one request: in slices, asking `keepWaiting` after each
// silent slice with the time since the request began; false from it ends the wait, and the
// read fails.
struct Patience {
    explicit Patience(std::function<bool(std::chrono::milliseconds waited)> keep,
                      std::chrono::milliseconds each = std::chrono::milliseconds(100))
        : keepWaiting(std::move(keep)), slice(each) {}
    std::function<bool(std::chrono::milliseconds)> keepWaiting;
    std::chrono::milliseconds slice;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// Without patience the reads wait as long as the connection lives.
inline bool receiveAll(int fd, char* data, std::size_t size, const Patience* patience = nullptr) {
    while (size > 0) {
        if (patience) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(patience->slice.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - patience->start);
                if (!patience->keepWaiting(waited))
                    return false;
                continue;
            }
            if (ready < 0)
                return false;
        }
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

class Writer {
public:
    Writer& u8(std::uint8_t v) {
        bytes_ += static_cast<char>(v);
        return *this;
    }
    Writer& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Writer& block(std::string_view data) {
        u32(static_cast<std::uint32_t>(data.size()));
        bytes_ += data;
        return *this;
    }
    bool send(int fd) const { return sendAll(fd, bytes_); }

private:
    std::string bytes_;
};

inline bool readU8(int fd, std::uint8_t& v, const Patience* patience = nullptr) {
    char c = 0;
    if (!receiveAll(fd, &c, 1, patience))
        return false;
    v = static_cast<std::uint8_t>(c);
    return true;
}

inline bool readU32(int fd, std::uint32_t& v, const Patience* patience = nullptr) {
    unsigned char b[4];
    if (!receiveAll(fd, reinterpret_cast<char*>(b), 4, patience))
        return false;
    v = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
        (std::uint32_t(b[3]) << 24);
    return true;
}

// A block of at most `maxBytes`; false (and the connection to be ended) for a longer one.
inline bool readBlock(int fd, std::string& data, std::size_t maxBytes = kMaxBlock,
                      const Patience* patience = nullptr) {
    std::uint32_t n = 0;
    if (!readU32(fd, n, patience) || n > maxBytes)
        return false;
    data.resize(n);
    return receiveAll(fd, data.data(), n, patience);
}

} // namespace velloran::usbcal::wire
