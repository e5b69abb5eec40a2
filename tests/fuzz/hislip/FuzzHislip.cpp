// HiSLIP framing on arbitrary bytes from a peer: the first byte sets how many bytes each
// receive brings, the second the caller's buffer; the rest is the stream. The framer hands out
// headers and payload pieces as the transport's read does, the data go through the reader the
// transport uses, and nothing is ever held beyond what one receive brought.
#include "platform/visa/BufferedReader.h"
#include "platform/visa/HislipFramer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using velloran::visa::BufferedReader;
using velloran::visa::HislipFramer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t receive = std::size_t{data[0]} * 64 + 1;
    const std::size_t callerBuffer = std::size_t{data[1]} + 1;
    const auto stream = std::as_bytes(std::span(data + 2, size - 2));
    HislipFramer framer;
    BufferedReader reader;
    std::vector<std::byte> out(callerBuffer);
    std::uint8_t type = 0;
    std::uint64_t announced = 0, taken = 0;
    bool broken = false;
    for (std::size_t at = 0; at < stream.size();) {
        const auto piece = stream.subspan(at, std::min(receive, stream.size() - at));
        at += piece.size();
        framer.append(piece);
        for (;;) {
            HislipFramer::Header header;
            std::span<const std::byte> bytes;
            bool end = false;
            const auto next = framer.next(header, bytes, end);
            if (next == HislipFramer::Piece::NeedMore)
                break;
            if (next == HislipFramer::Piece::Broken) {
                broken = true;
                break;
            }
            if (next == HislipFramer::Piece::Header) {
                if (broken || taken != announced)
                    __builtin_trap(); // a header only after the whole payload before it
                type = header.type;
                announced = header.length;
                taken = 0;
                if (end != (header.length == 0))
                    __builtin_trap();
                continue;
            }
            // A payload piece: never empty, never beyond what was received or announced.
            taken += bytes.size();
            if (bytes.empty() || bytes.size() > piece.size() + HislipFramer::kHeaderBytes ||
                taken > announced || end != (taken == announced) ||
                framer.payloadLeft() != announced - taken)
                __builtin_trap();
            if (type == 6 || type == 7) {
                reader.append(bytes, type == 7 && end);
                std::size_t got = 0;
                bool ended = false;
                // The caller takes what is there, as the session's reads do.
                while (reader.buffered() > 0 || ended)
                    if (reader.read(out, got, ended, '\n', [] {
                            return velloran::visa::Status::ErrorTimeout;
                        }) == velloran::visa::Status::ErrorTimeout)
                        break;
                if (reader.buffered() != 0)
                    __builtin_trap();
            }
        }
        if (broken)
            break;
    }
    return 0;
}
