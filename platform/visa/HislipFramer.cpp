#include "platform/visa/HislipFramer.h"

#include <algorithm>

namespace velloran::visa {
namespace {

std::uint64_t get(const std::byte* p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | std::to_integer<std::uint64_t>(p[i]);
    return v;
}

void put(std::byte* p, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        p[i] = static_cast<std::byte>(v & 0xFF);
}

} // namespace

void HislipFramer::append(std::span<const std::byte> bytes) {
    if (head_ > 0) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<long>(head_));
        head_ = 0;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void HislipFramer::reset() {
    bytes_.clear();
    head_ = 0;
    payloadLeft_ = 0;
    broken_ = false;
}

HislipFramer::Piece HislipFramer::next(Header& header, std::span<const std::byte>& bytes,
                                       bool& end) {
    bytes = {};
    end = false;
    if (broken_)
        return Piece::Broken;
    const std::size_t buffered = bytes_.size() - head_;
    if (payloadLeft_ > 0) {
        if (buffered == 0)
            return Piece::NeedMore;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffered, payloadLeft_));
        bytes = std::span(bytes_).subspan(head_, n);
        head_ += n;
        payloadLeft_ -= n;
        end = payloadLeft_ == 0;
        return Piece::Payload;
    }
    if (buffered < kHeaderBytes)
        return Piece::NeedMore;
    const std::byte* p = bytes_.data() + head_;
    if (p[0] != std::byte{'H'} || p[1] != std::byte{'S'}) {
        broken_ = true;
        return Piece::Broken;
    }
    header.type = std::to_integer<std::uint8_t>(p[2]);
    header.control = std::to_integer<std::uint8_t>(p[3]);
    header.parameter = static_cast<std::uint32_t>(get(p + 4, 4));
    header.length = get(p + 8, 8);
    head_ += kHeaderBytes;
    payloadLeft_ = header.length;
    end = header.length == 0;
    return Piece::Header;
}

void HislipFramer::writeHeader(std::byte* to, const Header& header) {
    to[0] = std::byte{'H'};
    to[1] = std::byte{'S'};
    to[2] = std::byte{header.type};
    to[3] = std::byte{header.control};
    put(to + 4, header.parameter, 4);
    put(to + 8, header.length, 8);
}

} // namespace velloran::visa
