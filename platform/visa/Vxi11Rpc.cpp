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

Status RpcChannel::receiveRecord(std::vector<char>& record, TcpSocket::Deadline deadline) {
    record.clear();
    std::size_t at = 0; // start of the next fragment header in pending_
    for (;;) {
        if (pending_.size() - at >= 4) {
            const std::uint32_t mark = get32(&pending_[at]);
            const std::size_t length = mark & ~kLastFragment;
            if (record.size() + length > kMaxRecord)
                return Status::ErrorIo;
            if (pending_.size() - at - 4 >= length) {
                const auto from = pending_.begin() + static_cast<long>(at + 4);
                record.insert(record.end(), reinterpret_cast<const char*>(&*from),
                              reinterpret_cast<const char*>(&*from) + length);
                at += 4 + length;
                if (mark & kLastFragment) {
                    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(at));
                    return Status::Success;
                }
                continue;
            }
        }
        std::byte chunk[65536];
        std::size_t got = 0;
        const Status s = socket_.receiveSome(chunk, got, deadline);
        if (failed(s)) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(at));
            // What was taken of this record is lost; on a time-out the rest follows later and
            // must not be read as a record of its own.
            if (s != Status::ErrorTimeout || !record.empty())
                socket_.close();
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
    std::vector<char> record;
    for (;;) {
        s = receiveRecord(record, deadline);
        if (failed(s))
            return s;
        if (record.size() >= 4 && get32(reinterpret_cast<const std::byte*>(record.data())) != xid)
            continue; // the late reply of a call given up on
        rpc_msg reply{};
        char verifier[MAX_AUTH_BYTES]; // decoded in place: nothing allocated
        reply.acpted_rply.ar_verf.oa_base = verifier;
        reply.acpted_rply.ar_results.where = reinterpret_cast<caddr_t>(&decode);
        reply.acpted_rply.ar_results.proc = decodeResults;
        XDR x;
        xdrmem_create(&x, record.data(), static_cast<u_int>(record.size()), XDR_DECODE);
        const bool decoded = xdr_replymsg(&x, &reply);
        xdr_destroy(&x);
        if (!decoded || reply.rm_direction != REPLY || reply.rm_reply.rp_stat != MSG_ACCEPTED ||
            reply.acpted_rply.ar_stat != SUCCESS)
            return Status::ErrorIo;
        return Status::Success;
    }
}

} // namespace velloran::visa::vxi11
