#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velloran::visa {

// Splits a HiSLIP byte stream into messages without ever holding a whole payload: each
// message is handed out as its 16-byte header, then its payload in pieces as the bytes
// arrive, so a header announcing any length costs no more memory than what was received.
// A stream that does not start a message with "HS" is broken for good.
class HislipFramer {
public:
    static constexpr std::size_t kHeaderBytes = 16;

    struct Header {
        std::uint8_t type = 0;
        std::uint8_t control = 0;
        std::uint32_t parameter = 0;
        std::uint64_t length = 0; // payload bytes announced
    };

    enum class Piece {
        NeedMore, // everything received is handed out; append more
        Header,   // `header` of the next message; `end` set when it has no payload
        Payload,  // `bytes`: the next part of the current message's payload; `end` on its last
        Broken,   // no message header where one must be
    };

    // Received bytes. The framer keeps them until handed out; callers append after NeedMore,
    // so it holds at most one append's worth.
    void append(std::span<const std::byte> bytes);
    // The next piece. `bytes` stays valid until the next call of append or next.
    Piece next(Header& header, std::span<const std::byte>& bytes, bool& end);
    // Payload bytes of the current message not yet handed out.
    std::uint64_t payloadLeft() const { return payloadLeft_; }
    void reset();

    // A message header as sent.
    static void writeHeader(std::byte* to, const Header& header);

private:
    std::vector<std::byte> bytes_;
    std::size_t head_ = 0; // bytes_[0, head_) are handed out
    std::uint64_t payloadLeft_ = 0;
    bool broken_ = false;
};

} // namespace velloran::visa
