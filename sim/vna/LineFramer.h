#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::sim {

// Cuts the byte stream of a raw socket into messages that end in '\n'. It holds at most
// `limit` bytes of an unfinished message: a longer one is reported once, as soon as it grows
// past the limit, and its bytes are dropped up to and including its newline. Every byte is
// looked at once, however long the message.
class LineFramer {
public:
    struct Piece {
        bool oversized = false;
        std::string text; // the message without its '\n'; empty when oversized
    };

    explicit LineFramer(std::size_t limit) : limit_(limit) {}

    // The messages the bytes complete, and the oversized ones they reveal, in stream order.
    std::vector<Piece> feed(std::string_view bytes);
    // Bytes of an unfinished message are held.
    bool holding() const { return !partial_.empty(); }

private:
    std::size_t limit_;
    std::string partial_;
    bool discarding_ = false;
};

} // namespace velloran::sim
