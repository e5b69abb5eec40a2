#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>
#include <vector>

namespace velloran::sim {

using Bytes = std::vector<unsigned char>;

// Reads from a blocking socket, starting with bytes already received. While it holds bytes
// that are not yet carried out it counts as busy (see Server::waitUntilIdle): it turns busy
// before it takes bytes off the socket, idle on release() with nothing left.
class SocketReader {
public:
    SocketReader(int fd, std::atomic<int>& busy, Bytes buffered = {});
    ~SocketReader();
    SocketReader(const SocketReader&) = delete;
    SocketReader& operator=(const SocketReader&) = delete;

    // Moves the next n bytes into out; false when the stream ends first.
    bool exact(std::size_t n, Bytes& out);
    // Appends what the next receive brings; false at the end of the stream.
    bool some();
    // The bytes held and not yet taken.
    std::string_view unread() const;
    void consumeAll();
    Bytes takeUnread();
    // Idle again unless bytes are held (or `holding`: kept elsewhere, not yet carried out).
    void release(bool holding = false);

private:
    void compact();

    int fd_;
    std::atomic<int>& busy_;
    bool marked_ = false;
    Bytes buffer_;
    std::size_t head_ = 0; // bytes of buffer_ already taken
};

} // namespace velloran::sim
