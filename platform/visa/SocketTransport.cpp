/*
 * Carries messages over a plain TCP stream. Writes go straight to the socket, while reads go
 * through the buffered reader, which calls back for another chunk when it needs one. The status
 * query uses the same write and read as ordinary messages, so its answer takes its turn in the
 * same byte stream and buffer.
 */
#include "platform/visa/SocketTransport.h"

#include <charconv>
#include <cstring>
#include <string>

namespace velloran::visa {

Status SocketTransport::open(const ResourceName& name, Milliseconds openTimeout,
                             std::unique_ptr<Transport>& transport) {
    TcpSocket socket;
    const Status s = socket.connect(name.host, name.port, TcpSocket::deadlineAfter(openTimeout));
    if (failed(s))
        return s;
    transport.reset(new SocketTransport(std::move(socket)));
    return Status::Success;
}

Status SocketTransport::write(std::span<const std::byte> data, bool, Milliseconds timeout) {
    return socket_.sendAll(data, TcpSocket::deadlineAfter(timeout));
}

Status SocketTransport::read(std::span<std::byte> data, std::size_t& got, bool& ended,
                             std::optional<char> termChar, Milliseconds timeout) {
    const auto deadline = TcpSocket::deadlineAfter(timeout);
    // The deadline is fixed before the reader starts, so all chunks it asks for share one
    // time-out.
    return reader_.read(data, got, ended, termChar, [&] {
        std::byte chunk[8192];
        std::size_t received = 0;
        const Status s = socket_.receiveSome(chunk, received, deadline);
        if (s == Status::ErrorConnectionLost || s == Status::ErrorIo)
            socket_.close(); // later writes fail at once instead of into a dead peer
        if (succeeded(s))
            reader_.append(std::span(chunk, received));
        return s;
    });
}

Status SocketTransport::readStatusByte(std::uint8_t& status, Milliseconds timeout) {
    static constexpr char query[] = "*STB?\n";
    // The terminating zero is left out: six bytes go out, the last being the newline.
    Status s = write(std::as_bytes(std::span(query, sizeof query - 1)), true, timeout);
    if (failed(s))
        return s;
    char reply[64];
    std::size_t got = 0;
    bool ended = false;
    s = read(std::as_writable_bytes(std::span(reply, sizeof reply - 1)), got, ended, '\n', timeout);
    if (failed(s))
        return s;
    const char* p = reply;
    const char* end = reply + got;
    // from_chars takes neither leading blanks nor a plus sign, so " +16" is parsed from the "1"
    // on.
    while (p < end && (*p == ' ' || *p == '+'))
        ++p;
    int value = 0;
    const auto [stop, ec] = std::from_chars(p, end, value);
    if (ec != std::errc() || stop == p || value < 0 || value > 255)
        return Status::ErrorIo;
    status = static_cast<std::uint8_t>(value);
    return Status::Success;
}

// Both places that hold unread input are emptied, the reader's buffer and the socket's queue.
// Bytes still on their way arrive afterwards.
Status SocketTransport::clear(Milliseconds) {
    reader_.clear();
    socket_.drain();
    return Status::Success;
}

Status SocketTransport::controlRen(RenMode, Milliseconds) {
    return Status::ErrorNotSupported;
}

} // namespace velloran::visa
