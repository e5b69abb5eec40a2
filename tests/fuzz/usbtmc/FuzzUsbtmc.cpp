// USBTMC bulk-IN transfers on arbitrary bytes from a device: the first byte is the tag the
// request carried, the rest the transfer. A part is taken only when it answers that request,
// and then lies inside the transfer with the length its header gives.
#include "platform/visa/UsbtmcHeader.h"

#include <cstddef>
#include <cstdint>
#include <span>

using velloran::visa::UsbtmcHeader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t tag = data[0];
    const auto transfer = std::as_bytes(std::span(data + 1, size - 1));
    const auto header = UsbtmcHeader::parse(transfer);
    if (header) {
        // What parses writes back the same.
        std::byte again[UsbtmcHeader::kBytes];
        header->write(again);
        const auto again2 = UsbtmcHeader::parse(std::span(again));
        if (!again2 || again2->msgId != header->msgId || again2->tag != header->tag ||
            again2->transferSize != header->transferSize ||
            again2->attributes != header->attributes || again2->termChar != header->termChar)
            __builtin_trap();
    }
    const auto part = velloran::visa::usbtmcInPayload(transfer, tag);
    if (part) {
        if (!header || header->tag != tag || header->msgId != UsbtmcHeader::kDevDepMsgIn ||
            part->data.size() != header->transferSize ||
            part->data.data() != transfer.data() + UsbtmcHeader::kBytes ||
            UsbtmcHeader::kBytes + part->data.size() > transfer.size() ||
            part->endOfMessage != ((header->attributes & 1) != 0))
            __builtin_trap();
    }
    return 0;
}
