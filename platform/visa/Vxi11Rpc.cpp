#include "platform/visa/Vxi11Rpc.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <rpc/rpc_msg.h>

namespace velloran::visa::vxi11 {
namespace {

constexpr std::uint32_t kLastFragment = 0x80000000u;
// The largest record taken: a device_read reply holds at most what was asked for (the
// transport asks for 1 MiB at most) and a few words around it.
constexpr std::size_t kMaxRecord = (std::size_t(1) << 20) + 4096;

std::uint32_t get32(const std::byte* p) {
    return (std::to_integer<std::uint32_t>(p[0]) << 24) |
           (std::to_integer<std::uint32_t>(p[1]) << 16) |
           (std::to_integer<std::uint32_t>(p[2]) << 8) | std::to_integer<std::uint32_t>(p[3]);
}

// xdrmem streams need a size up front: an encoding that does not fit is retried larger.
// The results routine libtirpc calls, with its own (variadic) type: `where` is the Coding.
bool_t decodeResults(XDR* x, ...) {
    std::va_list args;
    va_start(args, x);
    auto* coding = static_cast<RpcChannel::Coding*>(va_arg(args, void*));
    va_end(args);
    return coding->run(x, coding->self);
}

// An enum's bytes as the integer a peer put there, which may be no enumerator of it.
template <class E> std::int32_t enumValue(const E& e) {
    static_assert(sizeof(E) == sizeof(std::int32_t));
    std::int32_t v = 0;
    std::memcpy(&v, &e, sizeof v);
    return v;
}

bool encodeCall(std::vector<char>& out, rpc_msg& header, const RpcChannel::Coding& encode,
                std::size_t payloadBytes) {
    for (std::size_t size = payloadBytes + 4096;; size *= 2) {
        out.assign(size, 0);
        XDR x;
        xdrmem_create(&x, out.data() + 4, static_cast<u_int>(size - 4), XDR_ENCODE);
        const bool ok = xdr_callmsg(&x, &header) && encode.run(&x, encode.self);
        const u_int used = xdr_getpos(&x);
        xdr_destroy(&x);
        if (ok) {
            out.resize(4 + used);
            const std::uint32_t mark = kLastFragment | used;
            for (int i = 0; i < 4; ++i)
                out[static_cast<std::size_t>(i)] = static_cast<char>((mark >> (24 - 8 * i)) & 0xFF);
            return true;
        }
        if (size > (std::size_t(1) << 31))
            return false;
    }
}

} // namespace

Status RpcChannel::connect(const std::string& host, std::uint16_t port,
                           TcpSocket::Deadline deadline) {
    pending_.clear();
    return socket_.connect(host, port, deadline);
}

RecordTake takeRpcRecord(std::vector<std::byte>& pending, std::vector<char>& record,
                         std::size_t maxRecord) {
    record.clear();
    std::size_t at = 0;    // start of the next fragment header in pending
    std::size_t total = 0; // record bytes announced so far
    while (pending.size() - at >= 4) {
        const std::uint32_t mark = get32(&pending[at]);
        const std::size_t length = mark & ~kLastFragment;
        total += length;
        if (total > maxRecord)
            return RecordTake::TooLong;
        if (pending.size() - at - 4 < length)
            return RecordTake::NeedMore;
        at += 4 + length;
        if (mark & kLastFragment) {
            record.reserve(total);
            for (std::size_t from = 0; from < at;) {
                const std::size_t n = get32(&pending[from]) & ~kLastFragment;
                const auto* p = reinterpret_cast<const char*>(pending.data() + from + 4);
                record.insert(record.end(), p, p + n);
                from += 4 + n;
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(at));
            return RecordTake::Record;
        }
    }
    return RecordTake::NeedMore;
}

ReplyDecode decodeRpcReply(std::vector<char>& record, std::uint32_t xid,
                           const RpcChannel::Coding& decode) {
    if (record.size() >= 4 && get32(reinterpret_cast<const std::byte*>(record.data())) != xid)
        return ReplyDecode::OtherCall; // the late reply of a call given up on
    RpcChannel::Coding coding = decode;
    rpc_msg reply{};
    char verifier[MAX_AUTH_BYTES]; // decoded in place: nothing allocated
    reply.acpted_rply.ar_verf.oa_base = verifier;
    reply.acpted_rply.ar_results.where = reinterpret_cast<caddr_t>(&coding);
    reply.acpted_rply.ar_results.proc = decodeResults;
    XDR x;
    xdrmem_create(&x, record.data(), static_cast<u_int>(record.size()), XDR_DECODE);
    const bool decoded = xdr_replymsg(&x, &reply);
    xdr_destroy(&x);
    // XDR stores any 32-bit value into these enums: they are read as the integers they hold.
    if (!decoded || enumValue(reply.rm_direction) != REPLY ||
        enumValue(reply.rm_reply.rp_stat) != MSG_ACCEPTED ||
        enumValue(reply.acpted_rply.ar_stat) != SUCCESS)
        return ReplyDecode::Broken;
    return ReplyDecode::Decoded;
}

Status RpcChannel::receiveRecord(std::vector<char>& record, TcpSocket::Deadline deadline) {
    for (;;) {
        switch (takeRpcRecord(pending_, record, kMaxRecord)) {
        case RecordTake::Record:
            return Status::Success;
        case RecordTake::TooLong:
            socket_.close(); // the rest of it would be read as records of their own
            pending_.clear();
            return Status::ErrorIo;
        case RecordTake::NeedMore:
            break;
        }
        std::byte chunk[65536];
        std::size_t got = 0;
        const Status s = socket_.receiveSome(chunk, got, deadline);
        if (failed(s)) {
            // After a time-out the rest of the reply may follow: what came of it stays, and
            // the next call skips the whole record by its transaction id.
            if (s != Status::ErrorTimeout && s != Status::ErrorAbort) {
                socket_.close();
                pending_.clear();
            }
            return s == Status::ErrorIo ? Status::ErrorConnectionLost : s;
        }
        pending_.insert(pending_.end(), chunk, chunk + got);
    }
}

Status RpcChannel::callRaw(std::uint32_t procedure, Coding encode, Coding decode,
                           TcpSocket::Deadline deadline, std::size_t payloadBytes) {
    if (!socket_.isOpen())
        return Status::ErrorConnectionLost;
    const std::uint32_t xid = ++xid_;
    rpc_msg call{};
    call.rm_xid = xid;
    call.rm_direction = CALL;
    call.rm_call.cb_rpcvers = RPC_MSG_VERSION;
    call.rm_call.cb_prog = program_;
    call.rm_call.cb_vers = version_;
    call.rm_call.cb_proc = procedure;
    call.rm_call.cb_cred.oa_flavor = AUTH_NONE;
    call.rm_call.cb_verf.oa_flavor = AUTH_NONE;
    std::vector<char> out;
    if (!encodeCall(out, call, encode, payloadBytes))
        return Status::ErrorIo;
    Status s = socket_.sendAll(std::as_bytes(std::span(out)), deadline);
    if (failed(s)) {
        socket_.close(); // part of a record may be out: the stream is out of step
        return s == Status::ErrorIo ? Status::ErrorConnectionLost : s;
    }
    for (;;) {
        s = receiveRecord(record_, deadline);
        if (failed(s))
            return s;
        switch (decodeRpcReply(record_, xid, decode)) {
        case ReplyDecode::Decoded:
            return Status::Success;
        case ReplyDecode::OtherCall:
            continue;
        case ReplyDecode::Broken:
            return Status::ErrorIo;
        }
    }
}

} // namespace velloran::visa::vxi11
