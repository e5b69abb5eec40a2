#pragma once

#include "platform/visa/Status.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace velloran::visa {

// The bytes a transport has received but not yet delivered, handed out to reads that stop at
// the end of the caller's buffer, after a termination character or at the end of a message.
// Bytes beyond where a read stops stay for the next one.
class BufferedReader {
public:
    // Delivers into `data`, calling `fill()` whenever everything buffered is delivered and the
    // read is not done; `fill` receives more (append) and returns its status, a failure
    // ending the read. Returns, with `got` the bytes delivered (also on failure):
    //   Success          the message ended (append's `messageEnd`), `ended` set; this wins
    //                    over a terminator or a full buffer on the same byte
    //   SuccessTermChar  `termChar` delivered as the last byte, `ended` set
    //   SuccessMaxCount  `data` is full
    template <class Fill>
    Status read(std::span<std::byte> data, std::size_t& got, bool& ended,
                std::optional<char> termChar, Fill&& fill) {
        got = 0;
        ended = false;
        for (;;) {
            if (const std::optional<Status> done = deliver(data, got, ended, termChar))
                return *done;
            const Status s = fill();
            if (failed(s))
                return s;
        }
    }

    // Received bytes; `messageEnd`: the message ends after them.
    void append(std::span<const std::byte> bytes, bool messageEnd = false);
    // Drops what is buffered and the end of message, as a device clear or an interrupted
    // reply does.
    void clear();
    std::size_t buffered() const { return bytes_.size() - head_; }

private:
    std::optional<Status> deliver(std::span<std::byte> data, std::size_t& got, bool& ended,
                                  std::optional<char> termChar);

    std::vector<std::byte> bytes_;
    std::size_t head_ = 0;    // bytes_[0, head_) are delivered
    bool messageEnd_ = false; // the message ends after the last buffered byte
};

} // namespace velloran::visa
