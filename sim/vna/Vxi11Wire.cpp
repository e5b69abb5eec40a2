/*
 * Turns byte streams into RPC records and records into words, and builds the answers the same way
 * in reverse. A request passes through readRecord, then an XdrIn that readCall advances past the
 * header, so the same reader must go on to whatever decodes the arguments. Replies grow in an
 * XdrOut; replyMessage gives the bare message and record puts the length mark before it for a
 * stream.
 */
#include "sim/vna/Vxi11Wire.h"

namespace velloran::sim::vxi11 {
namespace {

constexpr std::uint32_t kLastFragment = 0x80000000u;

// Big-endian; each byte is widened before shifting so that a top byte of 0x80 or more never lands
// in a signed int's sign bit.
std::uint32_t word(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

} // namespace

RecordResult readRecord(SocketReader& reader, std::string& record, std::size_t maxBytes) {
    record.clear();
    for (;;) {
        Bytes mark;
        if (!reader.exact(4, mark))
            return RecordResult::Closed;
        const std::uint32_t m = word(mark.data());
        const std::size_t length = m & ~kLastFragment;
        // Checked before the fragment is read. The subtraction cannot wrap, since the record never
        // exceeds maxBytes: with a limit of 100 and 60 held, a fragment of 41 is refused.
        if (length > maxBytes - record.size())
            return RecordResult::TooLarge;
        Bytes fragment;
        if (!reader.exact(length, fragment))
            return RecordResult::Closed;
        record.append(fragment.begin(), fragment.end());
        if (m & kLastFragment)
            return RecordResult::Record;
    }
}

std::uint32_t XdrIn::u32() {
    // Failure is sticky: later reads return 0 and do not advance, so callers may read several
    // words and test ok() once.
    if (!ok_ || bytes_.size() - at_ < 4) {
        ok_ = false;
        return 0;
    }
    const auto v = word(reinterpret_cast<const unsigned char*>(bytes_.data() + at_));
    at_ += 4;
    return v;
}

std::string XdrIn::opaque(std::size_t maxBytes) {
    const std::size_t n = u32();
    // Data is padded to a multiple of four: a length of 5 occupies 8 bytes, of which 5 are
    // returned.
    const std::size_t padded = (n + 3) & ~std::size_t(3);
    if (!ok_ || n > maxBytes || bytes_.size() - at_ < padded) {
        ok_ = false;
        return {};
    }
    std::string out(bytes_.substr(at_, n));
    at_ += padded;
    return out;
}

XdrOut& XdrOut::u32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes_ += static_cast<char>((v >> shift) & 0xFF);
    return *this;
}

XdrOut& XdrOut::opaque(std::string_view data) {
    u32(static_cast<std::uint32_t>(data.size()));
    bytes_ += data;
    // The outer modulo adds nothing for sizes already a multiple of four; 5 bytes get 3 zeros.
    bytes_.append((4 - data.size() % 4) % 4, '\0');
    return *this;
}

bool readCall(XdrIn& in, Call& call) {
    call.xid = in.u32();
    const std::uint32_t direction = in.u32();
    const std::uint32_t rpcVersion = in.u32();
    call.program = in.u32();
    call.version = in.u32();
    call.procedure = in.u32();
    for (int i = 0; i < 2; ++i) { // credential and verifier: flavour and body, not checked
        in.u32();
        in.skipOpaque(400);
    }
    // The fields of call may be filled even when this is false.
    return in.ok() && direction == 0 && rpcVersion == 2;
}

std::string replyMessage(std::uint32_t xid, Accept state, std::string_view results) {
    XdrOut body;
    body.u32(xid).u32(1 /* reply */).u32(0 /* accepted */).u32(0).u32(0 /* null verifier */);
    body.u32(state);
    std::string message = body.bytes();
    // Appended as is, so results must already be XDR-encoded.
    message += results;
    return message;
}

std::string portmapReply(const Call& call, XdrIn& in, std::uint16_t corePort,
                         std::uint16_t abortPort) {
    if (call.program != Portmap)
        return replyMessage(call.xid, ProgramUnavailable);
    if (call.version != 2)
        return replyMessage(call.xid, ProgramMismatch, XdrOut().u32(2).u32(2).bytes());
    if (call.procedure == Null)
        return replyMessage(call.xid, Success);
    if (call.procedure != PortmapGetPort)
        return replyMessage(call.xid, ProcedureUnavailable);
    const std::uint32_t program = in.u32(), version = in.u32(), protocol = in.u32();
    // The fourth argument is ignored but must be present, or the call counts as garbage.
    in.u32();
    if (!in.ok())
        return replyMessage(call.xid, GarbageArguments);
    std::uint32_t port = 0;
    if (version == 1 && protocol == 6) // the channels are served over TCP only
        port = program == Core ? corePort : program == Async ? abortPort : 0;
    return replyMessage(call.xid, Success, XdrOut().u32(port).bytes());
}

std::string reply(std::uint32_t xid, Accept state, std::string_view results) {
    return record(replyMessage(xid, state, results));
}

std::string record(std::string_view message) {
    XdrOut mark;
    // The top bit marks the last fragment, leaving 31 bits for the length: 24 bytes give
    // 0x80000018.
    mark.u32(kLastFragment | static_cast<std::uint32_t>(message.size()));
    return mark.bytes() + std::string(message);
}

} // namespace velloran::sim::vxi11
