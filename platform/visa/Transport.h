#pragma once

#include "platform/clock/Clock.h"
#include "platform/visa/Attribute.h"
#include "platform/visa/Status.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velloran::visa {

using Milliseconds = std::chrono::milliseconds;

// One connection to one instrument, beneath a Session. To add an interface (VXI-11, USBTMC),
// implement this class and register a TransportFactory with the ResourceManager for its
// ResourceName::Kind. All time-outs are real time: they bound waits for the peer, which no
// virtual clock can shorten. A transport is used by one thread at a time.
class Transport {
public:
    virtual ~Transport() = default;

    // Sends bytes. `end` closes the message (HiSLIP END, USBTMC EOM); interfaces without a
    // message end (raw socket) send the bytes as they are.
    virtual Status write(std::span<const std::byte> data, bool end, Milliseconds timeout) = 0;

    // Receives up to data.size() bytes into `data`, returning once the buffer is full, the
    // message ended (`ended` set; HiSLIP END, or `termChar` when given and seen, the
    // character included), or the time-out passed. `got` is the byte count delivered, also on
    // failure. Bytes beyond the end of a message stay for the next read.
    virtual Status read(std::span<std::byte> data, std::size_t& got, bool& ended,
                        std::optional<char> termChar, Milliseconds timeout) = 0;

    // True when messages of this interface end with a newline rather than an END flag, so
    // formatted reads must stop at '\n' (raw sockets).
    virtual bool newlineTerminated() const = 0;

    virtual Status readStatusByte(std::uint8_t& status, Milliseconds timeout) = 0;
    // Device clear: pending output of the instrument and unread input are discarded.
    virtual Status clear(Milliseconds timeout) = 0;
    // True when a device clear reaches the instrument and ends a reply it is still sending;
    // false where it can only drop what has arrived (raw sockets), so only a new connection
    // leaves such a reply behind.
    virtual bool clearEndsReply() const = 0;
    virtual Status controlRen(RenMode mode, Milliseconds timeout) = 0;

    virtual InterfaceType interfaceType() const = 0;
};

} // namespace velloran::visa
