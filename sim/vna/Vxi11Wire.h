#pragma once

#include "sim/vna/SocketReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ONC RPC over TCP as the simulator's VXI-11 server speaks it: record marking, the call
// header, XDR words and opaque data, and the replies. Written from RFC 5531 and RFC 4506
// without an RPC library, so that it checks the client's library rather than sharing it.
namespace velloran::sim::vxi11 {

enum Program : std::uint32_t { Portmap = 100000, Core = 0x0607AF, Async = 0x0607B0 };

enum Procedure : std::uint32_t {
    Null = 0,
    PortmapGetPort = 3,
    DeviceAbort = 1,
    CreateLink = 10,
    DeviceWrite = 11,
    DeviceRead = 12,
    DeviceReadStb = 13,
    DeviceTrigger = 14,
    DeviceClear = 15,
    DeviceRemote = 16,
    DeviceLocal = 17,
    DeviceLock = 18,
    DeviceUnlock = 19,
    DestroyLink = 23,
};

enum Error : std::int32_t {
    NoError = 0,
    DeviceNotAccessible = 3,
    InvalidLink = 4,
    ParameterError = 5,
    OperationNotSupported = 8,
    DeviceLocked = 11,
    NoLockHeld = 12,
    IoTimeout = 15,
    Aborted = 23,
};
enum Flags : std::int32_t { WaitLock = 1, End = 8, TermCharSet = 128 };
enum Reason : std::int32_t { RequestCount = 1, TermChar = 2, EndSeen = 4 };

// Accept states of a reply (RFC 5531).
enum Accept : std::uint32_t {
    Success = 0,
    ProgramUnavailable = 1,
    ProgramMismatch = 2,
    ProcedureUnavailable = 3,
    GarbageArguments = 4
};

enum class RecordResult { Record, Closed, TooLarge };

// The next record (its fragments joined); one longer than `maxBytes` is refused.
RecordResult readRecord(SocketReader& reader, std::string& record, std::size_t maxBytes);

// XDR words read from a record; any read past its end leaves ok() false.
class XdrIn {
public:
    explicit XdrIn(std::string_view bytes) : bytes_(bytes) {}
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::string opaque(std::size_t maxBytes); // variable-length opaque or string
    void skipOpaque(std::size_t maxBytes) { opaque(maxBytes); }
    bool ok() const { return ok_; }
    bool atEnd() const { return ok_ && at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

class XdrOut {
public:
    XdrOut& u32(std::uint32_t v);
    XdrOut& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    XdrOut& opaque(std::string_view data);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

struct Call {
    std::uint32_t xid = 0, program = 0, version = 0, procedure = 0;
};

// The call header of a record; false when it is no RPC version 2 call. `in` is left at the
// procedure's arguments.
bool readCall(XdrIn& in, Call& call);

// A whole reply record, record mark included: accepted with `state`, then `results` (the
// procedure's results on Success, the lowest and highest version on ProgramMismatch).
std::string reply(std::uint32_t xid, Accept state, std::string_view results = {});
// One message as a record of a single fragment.
std::string record(std::string_view message);
// The same reply without the record mark, as one UDP datagram carries it.
std::string replyMessage(std::uint32_t xid, Accept state, std::string_view results = {});

// The portmapper's answer (version 2) to `call`, whose arguments `in` holds: the port of the
// core channel or of the abort channel for TCP, 0 for anything else. Without record mark.
std::string portmapReply(const Call& call, XdrIn& in, std::uint16_t corePort,
                         std::uint16_t abortPort);

} // namespace velloran::sim::vxi11
