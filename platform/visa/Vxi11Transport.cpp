/*
 * Drives an instrument over VXI-11 RPC. Opening asks the host's portmapper for the core port,
 * connects there and creates a link, whose id then accompanies the device calls. Reads fetch ahead
 * into reader_, from which callers are served. Core calls check the link first and pass their
 * outcome through fail, which drops link and buffered input once the connection is lost. Aborts
 * travel over a second connection, opened on first use and guarded by its own mutex.
 */
#include "platform/visa/Vxi11Transport.h"

#include "platform/visa/Vxi11Xdr.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <limits>
#include <vector>

namespace velloran::visa {
namespace {

using namespace vxi11;
using Deadline = TcpSocket::Deadline;

// How much longer than the device's own I/O time-out the client waits for a reply: the
// device answers "I/O timeout" at its time-out, and that answer must still be heard.
constexpr Milliseconds kReplyGrace{1000};
// What a device_read asks for, whatever the caller's buffer: a reply is taken in few calls,
// the rest of a call's data waits in the reader for the caller's next read.
constexpr std::uint32_t kReadAhead = 1u << 20;
constexpr std::uint32_t kDefaultChunk = 1u << 20; // when the device names no receive size

// Atomic, so that transports opened on several threads at once still draw different ids.
std::atomic<std::int32_t> nextClientId{1};

// Translates the error word inside a decoded reply, as opposed to a failure of the call itself.
// Invalid link and unestablished channel count as a lost connection, which makes fail tear the
// link down; codes not listed end as ErrorIo.
Status statusOf(std::int32_t error) {
    switch (error) {
    case NoError:
        return Status::Success;
    case DeviceNotAccessible:
    case InvalidAddress:
        return Status::ErrorResourceNotFound;
    case InvalidLink:
    case ChannelNotEstablished:
        return Status::ErrorConnectionLost;
    case OperationNotSupported:
        return Status::ErrorNotSupported;
    case DeviceLocked:
        return Status::ErrorResourceLocked;
    case NoLockHeld:
        return Status::ErrorSessionNotLocked;
    case IoTimeout:
        return Status::ErrorTimeout;
    case Abort:
        return Status::ErrorAbort;
    default: // syntax, parameter, resources, I/O error, channel already established
        return Status::ErrorIo;
    }
}

// Fits a time-out into the unsigned field of a request: negative values become 0 and long ones
// stop at 2147483647 ms, about 24.8 days, so 3000000000 ms is sent as 2147483647.
std::uint32_t millis(Milliseconds t) {
    const auto n = t.count();
    if (n <= 0)
        return 0;
    return n > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                        : static_cast<std::uint32_t>(n);
}

// What remains of a deadline shared by several calls: 1.2 ms left gives 2, and a deadline already
// passed gives 0, not a negative wait.
Milliseconds left(Deadline deadline) {
    // Rounded up: the device waits the whole time-out, not a millisecond less.
    return std::max(Milliseconds(0),
                    std::chrono::ceil<Milliseconds>(deadline - std::chrono::steady_clock::now()));
}

// "host" or "host:port" (one colon, decimal port: IPv6 literals have several colons).
void splitHost(const std::string& text, std::string& host, std::uint16_t& portmapper) {
    // The defaults go in first, so each early return leaves the whole text as the host.
    // "scope:1111" splits into scope and 1111; "scope:0", "scope:11x" and "scope:70000" stay
    // whole, the last because from_chars reports it out of range.
    host = text;
    portmapper = kPortmapPort;
    const auto colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
        return;
    std::uint16_t port = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, port);
    if (ec != std::errc() || end != last || port == 0)
        return;
    host = text.substr(0, colon);
    portmapper = port;
}

} // namespace

Vxi11Transport::Vxi11Transport()
    : core_(kCoreProgram, kVersion), abortChannel_(kAbortProgram, kVersion) {}

// A best-effort goodbye to the device: the outcome is ignored and the wait is limited to one
// second. A transport that never got its link, or lost it, sends nothing.
Vxi11Transport::~Vxi11Transport() {
    if (linked_ && core_.isOpen()) {
        std::int32_t lid = link_, error = 0;
        core_.call(DestroyLink, xdrInt, lid, xdrInt, error,
                   TcpSocket::deadlineAfter(Milliseconds(1000)));
    }
}

Status Vxi11Transport::open(const ResourceName& name, Milliseconds openTimeout,
                            std::unique_ptr<Transport>& transport) {
    // One deadline covers the portmapper query, the connection and the link creation, so a slow
    // step leaves less time for the next.
    const Deadline deadline = TcpSocket::deadlineAfter(openTimeout);
    // Until linked_ is set further down, an early return destroys this object without sending
    // DestroyLink. The caller's pointer is assigned only on success.
    std::unique_ptr<Vxi11Transport> t(new Vxi11Transport);
    std::uint16_t portmapperPort = kPortmapPort;
    splitHost(name.host, t->host_, portmapperPort);

    std::uint32_t corePort = 0;
    {
        RpcChannel portmapper(kPortmapProgram, kPortmapVersion);
        Status s = portmapper.connect(t->host_, portmapperPort, deadline);
        PortmapParms query{kCoreProgram, kVersion, 6, 0};
        if (succeeded(s))
            s = portmapper.call(kPortmapGetPort, xdrPortmapParms, query, xdrUint, corePort,
                                deadline);
        // A time-out keeps its own status; any other failure to get an answer from the portmapper
        // is reported as a resource that was not found.
        if (failed(s))
            return s == Status::ErrorTimeout ? s : Status::ErrorResourceNotFound;
        // The port arrives as a 32-bit word, so its range is checked before the cast to 16 bits
        // below could cut it down to another port.
        if (corePort == 0 || corePort > 0xFFFF)
            return Status::ErrorResourceNotFound; // no VXI-11 server on that host
    }
    Status s = t->core_.connect(t->host_, static_cast<std::uint16_t>(corePort), deadline);
    if (failed(s))
        return s;
    CreateLinkParms parms;
    parms.clientId = nextClientId++;
    parms.lockTimeout = millis(left(deadline));
    parms.device = name.device;
    CreateLinkResp resp;
    s = t->core_.call(CreateLink, xdrCreateLinkParms, parms, xdrCreateLinkResp, resp, deadline,
                      parms.device.size());
    if (failed(s))
        return s == Status::ErrorTimeout ? s : Status::ErrorResourceNotFound;
    // The link was refused by the device itself. Only a lock held elsewhere is told apart, because
    // the caller may want to try again later; other errors become "not found".
    if (resp.error != NoError)
        return statusOf(resp.error) == Status::ErrorResourceLocked ? Status::ErrorResourceLocked
                                                                   : Status::ErrorResourceNotFound;
    t->link_ = resp.lid;
    t->linked_ = true;
    t->maxReceiveSize_ = resp.maxRecvSize;
    t->abortPort_ = resp.abortPort;
    transport = std::move(t);
    return Status::Success;
}

// Both conditions are needed: RpcChannel closes its socket by itself after a failed send or an
// overlong record, while linked_ may still be true.
Status Vxi11Transport::checkLink() const {
    return linked_ && core_.isOpen() ? Status::Success : Status::ErrorConnectionLost;
}

// Hands its status back unchanged, success included, so callers can return through it. Only a lost
// connection changes state; after a time-out the link and the buffered input remain usable.
Status Vxi11Transport::fail(Status s) {
    if (s == Status::ErrorConnectionLost) {
        core_.close();
        linked_ = false;
        reader_.clear();
    }
    return s;
}

Status Vxi11Transport::write(std::span<const std::byte> data, bool end, Milliseconds timeout) {
    if (const Status s = checkLink(); failed(s))
        return s;
    const Deadline deadline = TcpSocket::deadlineAfter(timeout);
    // Splits the message by the size the device announced: 2500 bytes with a limit of 1024 go out
    // as 1024, 1024 and 452 when each chunk is taken whole. The loop tests at its end, so an empty
    // write still makes one call and can carry the End flag.
    const std::size_t chunk = maxReceiveSize_ > 0 ? maxReceiveSize_ : kDefaultChunk;
    do {
        const std::size_t n = std::min(data.size(), chunk);
        WriteParms parms;
        parms.lid = link_;
        // Recomputed for each chunk, since the chunks share one deadline.
        parms.ioTimeout = millis(left(deadline));
        // End goes only with a chunk that holds everything left; earlier chunks must not close the
        // message.
        parms.flags = end && n == data.size() ? End : 0;
        parms.data = reinterpret_cast<const char*>(data.data());
        parms.size = static_cast<std::uint32_t>(n);
        WriteResp resp;
        const Status s = core_.call(DeviceWrite, xdrWriteParms, parms, xdrWriteResp, resp,
                                    deadline + kReplyGrace, n);
        if (failed(s))
            return fail(s);
        if (resp.error != NoError)
            return fail(statusOf(resp.error));
        if (resp.size == 0 && n > 0)
            return Status::ErrorIo; // a device that takes nothing and says no error
        // Advances by what the device accepted, so a partly taken chunk is continued from there.
        // The count is capped at n because a larger one from the device would move the span past
        // its end.
        data = data.subspan(std::min<std::size_t>(resp.size, n));
    } while (!data.empty());
    return Status::Success;
}

Status Vxi11Transport::read(std::span<std::byte> data, std::size_t& got, bool& ended,
                            std::optional<char> termChar, Milliseconds timeout) {
    got = 0;
    ended = false;
    // Bytes already buffered can be delivered without a live link; the callback checks the link
    // again before it asks the device for more.
    if (reader_.buffered() == 0)
        if (const Status s = checkLink(); failed(s))
            return s;
    const Deadline deadline = TcpSocket::deadlineAfter(timeout);
    // The callback makes one device_read and appends its result to reader_. All its calls work
    // against the deadline taken above, so refilling does not extend the caller's time-out.
    return reader_.read(data, got, ended, termChar, [&] {
        if (const Status s = checkLink(); failed(s))
            return s;
        ReadParms parms;
        parms.lid = link_;
        parms.requestSize = kReadAhead;
        parms.ioTimeout = millis(left(deadline));
        if (termChar) {
            parms.flags = TermCharSet;
            parms.termChar = *termChar;
        }
        // Grows on the first read and is then reused, which spares later reads the allocation. Its
        // contents are overwritten by each call, so reader_ must have taken them before the next
        // one.
        if (readBuffer_.size() < parms.requestSize)
            readBuffer_.resize(parms.requestSize);
        ReadResp resp;
        resp.data = readBuffer_.data();
        resp.capacity = parms.requestSize;
        const Status s =
            core_.call(DeviceRead, xdrReadParms, parms, xdrReadResp, resp, deadline + kReplyGrace);
        if (failed(s))
            return fail(s); // an oversized reply decodes as none: ErrorIo
        const bool end = (resp.reason & EndSeen) != 0;
        // Data is stored before the error is looked at, so bytes that came along with, say, a
        // device time-out stay for a later read. An end without bytes is appended too, or the
        // close of the message would be lost.
        if (resp.size > 0 || end)
            reader_.append(std::as_bytes(std::span(readBuffer_.data(), resp.size)), end);
        if (resp.error != NoError)
            return fail(statusOf(resp.error));
        if (resp.size == 0 && resp.reason == 0)
            return Status::ErrorIo; // nothing, and no reason why: asking again would spin
        return Status::Success;
    });
}

// Asks over the core channel, leaving reader_ untouched unless the connection is lost. `status` is
// written only on success.
Status Vxi11Transport::readStatusByte(std::uint8_t& status, Milliseconds timeout) {
    if (const Status s = checkLink(); failed(s))
        return s;
    GenericParms parms{link_, 0, 0, millis(timeout)};
    ReadStbResp resp;
    const Status s = core_.call(DeviceReadStb, xdrGenericParms, parms, xdrReadStbResp, resp,
                                TcpSocket::deadlineAfter(timeout + kReplyGrace));
    if (failed(s))
        return fail(s);
    if (resp.error != NoError)
        return fail(statusOf(resp.error));
    status = resp.stb;
    return Status::Success;
}

Status Vxi11Transport::clear(Milliseconds timeout) {
    if (const Status s = checkLink(); failed(s))
        return s;
    GenericParms parms{link_, 0, 0, millis(timeout)};
    std::int32_t error = 0;
    const Status s = core_.call(DeviceClear, xdrGenericParms, parms, xdrInt, error,
                                TcpSocket::deadlineAfter(timeout + kReplyGrace));
    if (failed(s))
        return fail(s);
    // Once the device has answered, input read ahead is stale and is dropped, even if the answer
    // carries an error. If the call itself timed out, this point is not reached and the buffer
    // stays.
    reader_.clear();
    return fail(statusOf(error));
}

// The mode is mapped to a procedure before the link is checked, so the lockout modes report
// ErrorNotSupported even on a lost link. The other modes reduce to plain local or remote.
Status Vxi11Transport::controlRen(RenMode mode, Milliseconds timeout) {
    std::uint32_t procedure = 0;
    switch (mode) {
    case RenMode::Deassert:
    case RenMode::DeassertGoToLocal:
    case RenMode::AddressGoToLocal:
        procedure = DeviceLocal;
        break;
    case RenMode::Assert:
    case RenMode::AssertAddress:
        procedure = DeviceRemote;
        break;
    case RenMode::AssertLocalLockout:
    case RenMode::AssertAddressLocalLockout:
        return Status::ErrorNotSupported;
    }
    if (const Status s = checkLink(); failed(s))
        return s;
    GenericParms parms{link_, 0, 0, millis(timeout)};
    std::int32_t error = 0;
    const Status s = core_.call(procedure, xdrGenericParms, parms, xdrInt, error,
                                TcpSocket::deadlineAfter(timeout + kReplyGrace));
    if (failed(s))
        return fail(s);
    return fail(statusOf(error));
}

Status Vxi11Transport::lock(Milliseconds timeout) {
    if (const Status s = checkLink(); failed(s))
        return s;
    // With WaitLock the device does the waiting: for a time-out of 2000 ms it is told 2000 while
    // the client listens for 3000, so the device's own refusal can still arrive.
    LockParms parms{link_, WaitLock, millis(timeout)};
    std::int32_t error = 0;
    const Status s = core_.call(DeviceLock, xdrLockParms, parms, xdrInt, error,
                                TcpSocket::deadlineAfter(timeout + kReplyGrace));
    if (failed(s))
        return fail(s);
    return fail(statusOf(error));
}

Status Vxi11Transport::unlock(Milliseconds timeout) {
    if (const Status s = checkLink(); failed(s))
        return s;
    // This request carries just the link id and no time-out for the device; `timeout` limits only
    // the client's wait, with the grace added.
    std::int32_t lid = link_, error = 0;
    const Status s = core_.call(DeviceUnlock, xdrInt, lid, xdrInt, error,
                                TcpSocket::deadlineAfter(timeout + kReplyGrace));
    if (failed(s))
        return fail(s);
    return fail(statusOf(error));
}

Status Vxi11Transport::abort(Milliseconds timeout) {
    // Serialises aborts, since an RpcChannel handles one call at a time and the connection is
    // opened lazily. The core channel is not used here, so an abort need not wait for a core call
    // to finish.
    std::lock_guard lock(abortMutex_);
    const Deadline deadline = TcpSocket::deadlineAfter(timeout);
    if (!abortChannel_.isOpen()) {
        // The port came with the link reply; 0 means there is no abort channel to connect to.
        if (abortPort_ == 0)
            return Status::ErrorNotSupported;
        if (const Status s = abortChannel_.connect(host_, abortPort_, deadline); failed(s))
            return s;
    }
    std::int32_t lid = link_, error = 0;
    const Status s = abortChannel_.call(DeviceAbort, xdrInt, lid, xdrInt, error, deadline);
    // Returned without going through fail: trouble on the abort connection says nothing about the
    // core link, which stays up. If the channel closed its socket, the next abort connects anew.
    if (failed(s))
        return s;
    return statusOf(error);
}

} // namespace velloran::visa
