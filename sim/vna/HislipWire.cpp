/*
 * Reads and writes HiSLIP messages on a socket: a 16-byte header followed by the payload.
 * readFrame takes the header apart and checks it before fetching the payload; encodeFrame builds
 * the same layout, which sendFrame hands to sendAll. Numbers travel most significant byte first in
 * both directions.
 */
#include "sim/vna/HislipWire.h"

#include <cerrno>
#include <string>
#include <sys/socket.h>

namespace velloran::sim::hislip {

ReadResult readFrame(SocketReader& reader, Frame& f, std::size_t maxPayload) {
    Bytes h;
    if (!reader.exact(16, h))
        return ReadResult::Closed;
    if (h[0] != 'H' || h[1] != 'S')
        return ReadResult::NotHislip;
    f.type = h[2];
    f.control = h[3];
    f.parameter = (std::uint32_t(h[4]) << 24) | (std::uint32_t(h[5]) << 16) |
                  (std::uint32_t(h[6]) << 8) | h[7];
    std::uint64_t length = 0;
    for (int i = 8; i < 16; ++i)
        length = (length << 8) | h[i];
    // Type, control and parameter are already filled in, so the caller can still see which message
    // was refused; its payload stays unread in the stream.
    if (length > maxPayload)
        return ReadResult::TooLarge;
    return reader.exact(static_cast<std::size_t>(length), f.payload) ? ReadResult::Frame
                                                                     : ReadResult::Closed;
}

bool sendAll(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        // MSG_NOSIGNAL turns a peer that has gone into an error return instead of a SIGPIPE, which
        // by default ends the process. send may take only part of the data, hence the loop.
        const ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        p += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

std::string encodeFrame(unsigned char type, unsigned char control, std::uint32_t parameter,
                        std::string_view payload) {
    std::string frame(16, '\0');
    frame[0] = 'H';
    frame[1] = 'S';
    frame[2] = static_cast<char>(type);
    frame[3] = static_cast<char>(control);
    // Parameter 0x00010203 becomes the bytes 00 01 02 03.
    for (int i = 0; i < 4; ++i)
        frame[4 + i] = static_cast<char>((parameter >> (24 - 8 * i)) & 0xFF);
    const std::uint64_t length = payload.size();
    for (int i = 0; i < 8; ++i)
        frame[8 + i] = static_cast<char>((length >> (56 - 8 * i)) & 0xFF);
    frame += payload;
    return frame;
}

bool sendFrame(int fd, unsigned char type, unsigned char control, std::uint32_t parameter,
               std::string_view payload) {
    const std::string frame = encodeFrame(type, control, parameter, payload);
    return sendAll(fd, frame.data(), frame.size());
}

} // namespace velloran::sim::hislip
