/*
 * Buffers the input of a blocking socket for the code that splits it into frames, and keeps a
 * shared busy count in step with it. some() waits for data, raises the count and then receives;
 * exact() repeats that until enough bytes are held; release() lowers the count once all held bytes
 * are taken. head_ parts the taken bytes from the unread ones.
 */
#include "sim/vna/SocketReader.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

namespace velloran::sim {

SocketReader::SocketReader(int fd, std::atomic<int>& busy, Bytes buffered)
    : fd_(fd), busy_(busy), buffer_(std::move(buffered)) {}

SocketReader::~SocketReader() {
    if (marked_)
        --busy_;
}

bool SocketReader::exact(std::size_t n, Bytes& out) {
    while (buffer_.size() - head_ < n) {
        if (!some())
            return false;
    }
    const auto from = buffer_.begin() + static_cast<long>(head_);
    out.assign(from, from + static_cast<long>(n));
    head_ += n;
    compact();
    return true;
}

bool SocketReader::some() {
    if (!marked_) {
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        ++busy_;
        marked_ = true;
    }
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer_.insert(buffer_.end(), chunk, chunk + got);
        return true;
    }
}

std::string_view SocketReader::unread() const {
    return {reinterpret_cast<const char*>(buffer_.data()) + head_, buffer_.size() - head_};
}

void SocketReader::consumeAll() {
    head_ = buffer_.size();
    compact();
}

Bytes SocketReader::takeUnread() {
    Bytes rest(buffer_.begin() + static_cast<long>(head_), buffer_.end());
    consumeAll();
    return rest;
}

void SocketReader::release(bool holding) {
    // marked_ lets each reader count at most once, so a repeated release() or the destructor after
    // it does not lower the count again.
    if (marked_ && !holding && head_ == buffer_.size()) {
        --busy_;
        marked_ = false;
    }
}

// Taken bytes are dropped in bulk, so that many small frames in one receive cost their size
// once and not the rest of the buffer each.
void SocketReader::compact() {
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    } else if (head_ >= 65536 && head_ * 2 >= buffer_.size()) {
        // With 100000 bytes buffered this runs once 65536 are taken, with 200000 not before 100000
        // are.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(head_));
        head_ = 0;
    }
}

} // namespace velloran::sim
