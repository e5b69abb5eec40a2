/*
 * Packs USBTMC bulk transfers into byte vectors and checks the ones that come back. Outgoing
 * messages and read requests fill a UsbtmcHeader and serialise it through write; a received
 * transfer goes through parse before its payload is exposed. The tag ties the two directions
 * together: a reply is accepted only with the tag its caller expects.
 */
#include "platform/visa/UsbtmcHeader.h"

#include <cstring>

namespace velloran::visa {

void UsbtmcHeader::write(std::byte* to) const {
    std::memset(to, 0, kBytes);
    to[0] = static_cast<std::byte>(msgId);
    to[1] = static_cast<std::byte>(tag);
    to[2] = static_cast<std::byte>(~tag & 0xFF);
    for (int i = 0; i < 4; ++i)
        to[4 + i] = static_cast<std::byte>((transferSize >> (8 * i)) & 0xFF);
    to[8] = static_cast<std::byte>(attributes);
    to[9] = static_cast<std::byte>(termChar);
}

std::optional<UsbtmcHeader> UsbtmcHeader::parse(std::span<const std::byte> b) {
    if (b.size() < kBytes)
        return std::nullopt;
    auto u = [&](std::size_t i) { return std::to_integer<std::uint8_t>(b[i]); };
    // The cast matters: ~ promotes to int, so tag 0x01 would give a negative number and not the
    // 0xFE held in byte 2.
    if (static_cast<std::uint8_t>(~u(1)) != u(2))
        return std::nullopt;
    UsbtmcHeader h;
    h.msgId = u(0);
    h.tag = u(1);
    h.transferSize = static_cast<std::uint32_t>(u(4)) | static_cast<std::uint32_t>(u(5)) << 8 |
                     static_cast<std::uint32_t>(u(6)) << 16 |
                     static_cast<std::uint32_t>(u(7)) << 24;
    h.attributes = u(8);
    h.termChar = u(9);
    return h;
}

std::optional<UsbtmcInPart> usbtmcInPayload(std::span<const std::byte> transfer,
                                            std::uint8_t tag) {
    const auto h = UsbtmcHeader::parse(transfer);
    // parse has already ensured 12 bytes, so the subtraction cannot wrap. Bytes beyond
    // transferSize are tolerated as padding and left out of the returned span, which points into
    // the caller's buffer.
    if (!h || h->msgId != UsbtmcHeader::kDevDepMsgIn || h->tag != tag ||
        h->transferSize > transfer.size() - UsbtmcHeader::kBytes)
        return std::nullopt;
    return UsbtmcInPart{transfer.subspan(UsbtmcHeader::kBytes, h->transferSize),
                        (h->attributes & 1) != 0};
}

std::vector<std::byte> usbtmcMessageOut(std::uint8_t tag, std::span<const std::byte> data,
                                        bool endOfMessage) {
    // Rounds the data up to a multiple of four: 5 bytes take 8, so the transfer is 20 long. The
    // vector starts zeroed, which fills the padding, while transferSize keeps the unpadded 5.
    std::vector<std::byte> out(UsbtmcHeader::kBytes + ((data.size() + 3) & ~std::size_t{3}));
    UsbtmcHeader h;
    h.msgId = UsbtmcHeader::kDevDepMsgOut;
    h.tag = tag;
    h.transferSize = static_cast<std::uint32_t>(data.size());
    h.attributes = endOfMessage ? 1 : 0;
    h.write(out.data());
    if (!data.empty())
        std::memcpy(out.data() + UsbtmcHeader::kBytes, data.data(), data.size());
    return out;
}

std::vector<std::byte> usbtmcRequestIn(std::uint8_t tag, std::uint32_t maxBytes,
                                       std::optional<char> termChar) {
    std::vector<std::byte> out(UsbtmcHeader::kBytes);
    UsbtmcHeader h;
    h.msgId = UsbtmcHeader::kRequestDevDepMsgIn;
    h.tag = tag;
    h.transferSize = maxBytes;
    h.attributes = termChar ? 2 : 0;
    h.termChar = termChar ? static_cast<std::uint8_t>(*termChar) : 0;
    h.write(out.data());
    return out;
}

std::uint8_t nextUsbtmcTag(std::uint8_t tag) {
    // 255 wraps to 1, since 0 is no valid tag.
    return tag == 255 ? 1 : static_cast<std::uint8_t>(tag + 1);
}

} // namespace velloran::visa
