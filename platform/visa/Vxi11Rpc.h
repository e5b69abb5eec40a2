#pragma once

#include "platform/visa/Status.h"
#include "platform/visa/TcpSocket.h"

#include <cstdint>
#include <rpc/xdr.h>
#include <string>
#include <vector>

namespace velloran::visa::vxi11 {

// One ONC RPC client connection over TCP (RFC 5531, record marking): calls are encoded and
// their replies decoded with libtirpc's XDR, the I/O is ours, so that every wait is bounded
// by the caller's deadline and a peer that went away is an error, never a signal. One call
// at a time; a reply to an earlier call that timed out is skipped by its transaction id.
class RpcChannel {
public:
    RpcChannel(std::uint32_t program, std::uint32_t version)
        : program_(program), version_(version) {}

    Status connect(const std::string& host, std::uint16_t port, TcpSocket::Deadline deadline);
    bool isOpen() const { return socket_.isOpen(); }
    void close() { socket_.close(); }

    // ErrorTimeout when no reply came by the deadline; ErrorConnectionLost when the peer
    // closed; ErrorIo for a reply that is not a successful one to this call or whose
    // results do not decode (the connection stays in step: the record was read whole).
    // `payloadBytes`: about how many bytes the arguments take, to size the encoding once.
    template <class Args, class Result>
    Status call(std::uint32_t procedure, bool_t (*encode)(XDR*, Args*), Args& args,
                bool_t (*decode)(XDR*, Result*), Result& result, TcpSocket::Deadline deadline,
                std::size_t payloadBytes = 0) {
        Coder<Args> in{encode, &args};
        Coder<Result> out{decode, &result};
        return callRaw(procedure, {&Coder<Args>::run, &in}, {&Coder<Result>::run, &out}, deadline,
                       payloadBytes);
    }

    // An XDR routine bound to its value, callable without knowing the value's type.
    struct Coding {
        bool_t (*run)(XDR*, void*);
        void* self;
    };

private:
    template <class T> struct Coder {
        bool_t (*code)(XDR*, T*);
        T* value;
        static bool_t run(XDR* x, void* self) {
            auto* c = static_cast<Coder*>(self);
            return c->code(x, c->value);
        }
    };

    Status callRaw(std::uint32_t procedure, Coding encode, Coding decode,
                   TcpSocket::Deadline deadline, std::size_t payloadBytes);
    Status receiveRecord(std::vector<char>& record, TcpSocket::Deadline deadline);

    std::uint32_t program_, version_;
    std::uint32_t xid_ = 0x56580000u;
    TcpSocket socket_;
    std::vector<std::byte> pending_; // received bytes not yet taken into a record
    std::vector<char> record_;       // the record being received
};

// Record marking (RFC 5531, section 11), the stream's framing: takes the first whole record
// out of `pending` into `record`. NeedMore (nothing taken) until all of its fragments are
// there; TooLong as soon as its fragment headers add up to more than `maxRecord`.
enum class RecordTake { Record, NeedMore, TooLong };
RecordTake takeRpcRecord(std::vector<std::byte>& pending, std::vector<char>& record,
                         std::size_t maxRecord);

// A reply record: Decoded when it answers call `xid`, was accepted and carried results that
// `decode` took; OtherCall for the reply of another call; Broken for anything else.
enum class ReplyDecode { Decoded, OtherCall, Broken };
ReplyDecode decodeRpcReply(std::vector<char>& record, std::uint32_t xid,
                           const RpcChannel::Coding& decode);

} // namespace velloran::visa::vxi11
