#include "platform/visa/BufferedReader.h"

#include <algorithm>

namespace velloran::visa {

void BufferedReader::append(std::span<const std::byte> bytes, bool messageEnd) {
    // Delivered bytes are dropped only now and then, so that many small reads of one long
    // reply do not move the rest each time.
    if (head_ == bytes_.size()) {
        bytes_.clear();
        head_ = 0;
    } else if (head_ > bytes_.size() / 2) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<long>(head_));
        head_ = 0;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    messageEnd_ = messageEnd;
}

void BufferedReader::clear() {
    bytes_.clear();
    head_ = 0;
    messageEnd_ = false;
}

std::optional<Status> BufferedReader::deliver(std::span<std::byte> data, std::size_t& got,
                                              bool& ended, std::optional<char> termChar) {
    const auto from = bytes_.begin() + static_cast<long>(head_);
    std::size_t n = std::min(buffered(), data.size() - got);
    bool term = false;
    if (termChar) {
        const auto it =
            std::find(from, from + static_cast<long>(n), static_cast<std::byte>(*termChar));
        if (it != from + static_cast<long>(n)) {
            n = static_cast<std::size_t>(it - from) + 1;
            term = true;
        }
    }
    std::copy_n(from, n, data.begin() + static_cast<long>(got));
    head_ += n;
    got += n;
    if (buffered() == 0 && messageEnd_) {
        messageEnd_ = false;
        ended = true;
        return Status::Success;
    }
    if (term) {
        ended = true;
        return Status::SuccessTermChar;
    }
    if (got == data.size())
        return Status::SuccessMaxCount;
    return std::nullopt;
}

} // namespace velloran::visa
