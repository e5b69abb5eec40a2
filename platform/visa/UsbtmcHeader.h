#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velloran::visa {

// The 12-byte bulk header of USBTMC messages, little-endian:
//   0 MsgID, 1 bTag, 2 ~bTag, 3 reserved 0, 4-7 TransferSize,
//   8 bmTransferAttributes (bit 0 EOM; bit 1 TermCharEnabled or, inbound, ended on it),
//   9 TermChar (REQUEST_DEV_DEP_MSG_IN), 10-11 reserved 0.
// Data follow the header and the whole transfer is padded to a multiple of four bytes.
struct UsbtmcHeader {
    static constexpr std::uint8_t kDevDepMsgOut = 1;
    static constexpr std::uint8_t kRequestDevDepMsgIn = 2;
    static constexpr std::uint8_t kDevDepMsgIn = 2;
    static constexpr std::size_t kBytes = 12;

    std::uint8_t msgId = 0;
    std::uint8_t tag = 0;
    std::uint32_t transferSize = 0;
    std::uint8_t attributes = 0;
    std::uint8_t termChar = 0;

    void write(std::byte* to) const;
    // nullopt when the bytes are no header (too short, or the tag check fails).
    static std::optional<UsbtmcHeader> parse(std::span<const std::byte> bytes);
};

// The message bytes of a DEV_DEP_MSG_IN transfer answering the request with `tag`: nullopt
// when the transfer is no such answer (another message, another tag, a transfer size beyond
// the bytes received).
struct UsbtmcInPart {
    std::span<const std::byte> data;
    bool endOfMessage = false;
};
std::optional<UsbtmcInPart> usbtmcInPayload(std::span<const std::byte> transfer, std::uint8_t tag);

// A DEV_DEP_MSG_OUT transfer: header, data, padding.
std::vector<std::byte> usbtmcMessageOut(std::uint8_t tag, std::span<const std::byte> data,
                                        bool endOfMessage);
// A REQUEST_DEV_DEP_MSG_IN transfer asking for up to `maxBytes`.
std::vector<std::byte> usbtmcRequestIn(std::uint8_t tag, std::uint32_t maxBytes,
                                       std::optional<char> termChar);
// The next tag after `tag`: 1 to 255, never 0.
std::uint8_t nextUsbtmcTag(std::uint8_t tag);

} // namespace velloran::visa
