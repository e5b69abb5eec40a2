// VXI-11 replies on arbitrary bytes from a peer: the first byte sets how many bytes each
// receive brings, the next four the transaction id of the call, the rest is the stream. Records
// are taken as the channel takes them (record marking, at most a device_read's size) and each
// decoded as every reply the client reads: device_read into a buffer of its own size,
// create_link, read_stb. A decoded read never claims more data than its buffer holds.
#include "platform/visa/Vxi11Rpc.h"
#include "platform/visa/Vxi11Xdr.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace velloran::visa::vxi11;

template <class T> RpcChannel::Coding coding(bool_t (*code)(XDR*, T*), T& value) {
    struct Bound {
        bool_t (*code)(XDR*, T*);
        T* value;
    };
    static thread_local Bound bound;
    bound = {code, &value};
    return {[](XDR* x, void* self) {
                auto* b = static_cast<Bound*>(self);
                return b->code(x, b->value);
            },
            &bound};
}

constexpr std::size_t kMaxRecord = (std::size_t(1) << 20) + 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const std::size_t receive = std::size_t{data[0]} * 256 + 1;
    const std::uint32_t xid = (std::uint32_t{data[1]} << 24) | (std::uint32_t{data[2]} << 16) |
                              (std::uint32_t{data[3]} << 8) | data[4];
    const auto stream = std::as_bytes(std::span(data + 5, size - 5));
    std::vector<std::byte> pending;
    std::vector<char> record;
    std::vector<char> readBuffer(512);
    for (std::size_t at = 0; at < stream.size();) {
        const auto piece = stream.subspan(at, std::min(receive, stream.size() - at));
        at += piece.size();
        pending.insert(pending.end(), piece.begin(), piece.end());
        for (;;) {
            const RecordTake take = takeRpcRecord(pending, record, kMaxRecord);
            if (take == RecordTake::TooLong)
                return 0; // the channel closes here
            if (take == RecordTake::NeedMore)
                break;
            if (record.size() > kMaxRecord)
                __builtin_trap();
            ReadResp read;
            read.data = readBuffer.data();
            read.capacity = static_cast<std::uint32_t>(readBuffer.size());
            std::vector<char> copy = record;
            if (decodeRpcReply(copy, xid, coding(xdrReadResp, read)) == ReplyDecode::Decoded &&
                read.size > read.capacity)
                __builtin_trap();
            CreateLinkResp link;
            copy = record;
            decodeRpcReply(copy, xid, coding(xdrCreateLinkResp, link));
            ReadStbResp stb;
            copy = record;
            decodeRpcReply(copy, xid, coding(xdrReadStbResp, stb));
        }
    }
    return 0;
}
