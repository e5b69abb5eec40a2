#include "platform/visa/HislipTransport.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace velloran::visa {
namespace {

enum Type : std::uint8_t {
    Initialize = 0,
    InitializeResponse = 1,
    FatalError = 2,
    Error = 3,
    AsyncLock = 4,
    AsyncLockResponse = 5,
    Data = 6,
    DataEnd = 7,
    DeviceClearComplete = 8,
    DeviceClearAcknowledge = 9,
    AsyncRemoteLocalControl = 10,
    AsyncRemoteLocalResponse = 11,
    Interrupted = 13,
    AsyncInitialize = 17,
    AsyncInitializeResponse = 18,
    AsyncDeviceClear = 19,
    AsyncServiceRequest = 20,
    AsyncStatusQuery = 21,
    AsyncStatusResponse = 22,
    AsyncDeviceClearAcknowledge = 23,
};

constexpr std::uint32_t kFirstMessageId = 0xFFFFFF00u;
constexpr std::uint16_t kProtocolVersion = 0x0100; // 1.0
constexpr std::uint16_t kVendorId = ('V' << 8) | 'L';
constexpr std::size_t kChunk = 1u << 20; // payload bytes per Data message
// The lock's answer may take as long as the wait for it, and the round trip after that.
constexpr Milliseconds kLockReplyGrace{2000};

} // namespace

Status HislipTransport::send(Channel& channel, std::uint8_t type, std::uint8_t control,
                             std::uint32_t parameter, std::span<const std::byte> payload,
                             TcpSocket::Deadline deadline) {
    std::vector<std::byte> frame(HislipFramer::kHeaderBytes + payload.size());
    HislipFramer::writeHeader(frame.data(), {type, control, parameter, payload.size()});
    std::copy(payload.begin(), payload.end(), frame.begin() + HislipFramer::kHeaderBytes);
    return channel.socket.sendAll(frame, deadline);
}

Status HislipTransport::nextPiece(Channel& channel, HislipFramer::Piece& piece,
                                  HislipFramer::Header& header, std::span<const std::byte>& bytes,
                                  bool& end, TcpSocket::Deadline deadline) {
    for (;;) {
        piece = channel.framer.next(header, bytes, end);
        if (piece == HislipFramer::Piece::Broken)
            return Status::ErrorIo;
        if (piece != HislipFramer::Piece::NeedMore)
            return Status::Success;
        std::byte chunk[65536];
        std::size_t got = 0;
        const Status s = channel.socket.receiveSome(chunk, got, deadline);
        if (failed(s))
            return s;
        channel.framer.append(std::span(chunk, got));
    }
}

Status HislipTransport::receive(Channel& channel, Message& message, TcpSocket::Deadline deadline) {
    using Piece = HislipFramer::Piece;
    Piece piece{};
    HislipFramer::Header header;
    std::span<const std::byte> bytes;
    bool end = false;
    do { // the rest of a message under way
        if (const Status s = nextPiece(channel, piece, header, bytes, end, deadline); failed(s))
            return s;
    } while (piece == Piece::Payload);
    message.type = header.type;
    message.control = header.control;
    message.parameter = header.parameter;
    message.payload.clear();
    while (!end) {
        if (const Status s = nextPiece(channel, piece, header, bytes, end, deadline); failed(s))
            return s;
        const std::size_t keep = std::min(bytes.size(), kKeptPayload - message.payload.size());
        message.payload.insert(message.payload.end(), bytes.begin(),
                               bytes.begin() + static_cast<long>(keep));
    }
    return Status::Success;
}

Status HislipTransport::open(const ResourceName& name, Milliseconds openTimeout,
                             std::unique_ptr<Transport>& transport) {
    const auto deadline = TcpSocket::deadlineAfter(openTimeout);
    std::unique_ptr<HislipTransport> t(new HislipTransport);
    Status s = t->sync_.socket.connect(name.host, name.port, deadline);
    if (failed(s))
        return s;
    const auto sub = std::as_bytes(std::span(name.device.data(), name.device.size()));
    s = send(t->sync_, Initialize, 0, (std::uint32_t{kProtocolVersion} << 16) | kVendorId, sub,
             deadline);
    Message m;
    if (succeeded(s))
        s = receive(t->sync_, m, deadline);
    if (failed(s))
        return s == Status::ErrorTimeout ? s : Status::ErrorResourceNotFound;
    if (m.type != InitializeResponse)
        return Status::ErrorResourceNotFound; // FatalError: e.g. unknown sub-address
    t->sessionId_ = static_cast<std::uint16_t>(m.parameter & 0xFFFF);

    s = t->async_.socket.connect(name.host, name.port, deadline);
    if (succeeded(s))
        s = send(t->async_, AsyncInitialize, 0, t->sessionId_, {}, deadline);
    if (succeeded(s))
        s = receive(t->async_, m, deadline);
    if (failed(s))
        return s == Status::ErrorTimeout ? s : Status::ErrorResourceNotFound;
    if (m.type != AsyncInitializeResponse)
        return Status::ErrorResourceNotFound;
    transport = std::move(t);
    return Status::Success;
}

Status HislipTransport::fail(Status s) {
    if (s == Status::ErrorConnectionLost || s == Status::ErrorIo) {
        sync_.socket.close();
        async_.socket.close();
    }
    return s;
}

Status HislipTransport::write(std::span<const std::byte> data, bool end, Milliseconds timeout) {
    const auto deadline = TcpSocket::deadlineAfter(timeout);
    do {
        const std::size_t n = std::min(data.size(), kChunk);
        const bool last = n == data.size();
        const Status s =
            send(sync_, last && end ? DataEnd : Data, 0, messageId_, data.first(n), deadline);
        if (failed(s))
            return fail(s);
        messageId_ += 2;
        data = data.subspan(n);
    } while (!data.empty());
    return Status::Success;
}

Status HislipTransport::read(std::span<std::byte> data, std::size_t& got, bool& ended,
                             std::optional<char> termChar, Milliseconds timeout) {
    using Piece = HislipFramer::Piece;
    const auto deadline = TcpSocket::deadlineAfter(timeout);
    const Status result = reader_.read(data, got, ended, termChar, [&] {
        for (;;) {
            Piece piece{};
            HislipFramer::Header header;
            std::span<const std::byte> bytes;
            bool end = false;
            const Status s = nextPiece(sync_, piece, header, bytes, end, deadline);
            if (failed(s))
                return fail(s);
            const bool data = syncType_ == Data || syncType_ == DataEnd;
            if (piece == Piece::Payload) {
                if (!data)
                    continue; // Error and anything unexpected: not part of the reply
                // The caller takes these before the next piece is asked for.
                reader_.append(bytes, syncType_ == DataEnd && end);
                return Status::Success;
            }
            syncType_ = header.type;
            switch (header.type) {
            case Data:
            case DataEnd:
                if (end) {
                    reader_.append({}, header.type == DataEnd);
                    return Status::Success;
                }
                break;
            case Interrupted:
                reader_.clear();
                break;
            case FatalError:
                return fail(Status::ErrorConnectionLost);
            default:
                break;
            }
        }
    });
    if (result == Status::Success && ended)
        rmtDelivered_ = true;
    return result;
}

Status HislipTransport::asyncRequest(std::uint8_t type, std::uint8_t control,
                                     std::uint32_t parameter, std::uint8_t answer, Message& reply,
                                     Milliseconds timeout, std::span<const std::byte> payload) {
    const auto deadline = TcpSocket::deadlineAfter(timeout);
    Status s = send(async_, type, control, parameter, payload, deadline);
    while (succeeded(s)) {
        s = receive(async_, reply, deadline);
        if (succeeded(s) && reply.type == answer)
            return Status::Success;
        if (succeeded(s) && reply.type == FatalError)
            s = Status::ErrorConnectionLost;
        // AsyncServiceRequest and others: keep waiting for the answer
    }
    return fail(s);
}

Status HislipTransport::readStatusByte(std::uint8_t& status, Milliseconds timeout) {
    Message reply;
    const Status s = asyncRequest(AsyncStatusQuery, rmtDelivered_ ? 1 : 0, messageId_ - 2,
                                  AsyncStatusResponse, reply, timeout);
    if (failed(s))
        return s;
    rmtDelivered_ = false;
    status = reply.control;
    return Status::Success;
}

Status HislipTransport::clear(Milliseconds timeout) {
    Message reply;
    Status s = asyncRequest(AsyncDeviceClear, 0, 0, AsyncDeviceClearAcknowledge, reply, timeout);
    if (failed(s))
        return s;
    const auto deadline = TcpSocket::deadlineAfter(timeout);
    s = send(sync_, DeviceClearComplete, reply.control, 0, {}, deadline);
    Message m;
    while (succeeded(s)) { // everything before the acknowledge belongs to the cleared state
        s = receive(sync_, m, deadline);
        if (succeeded(s) && m.type == DeviceClearAcknowledge)
            break;
    }
    if (failed(s))
        return fail(s);
    reader_.clear();
    syncType_ = 0;
    messageId_ = kFirstMessageId;
    return Status::Success;
}

Status HislipTransport::controlRen(RenMode mode, Milliseconds timeout) {
    Message reply;
    return asyncRequest(AsyncRemoteLocalControl, static_cast<std::uint8_t>(mode), messageId_ - 2,
                        AsyncRemoteLocalResponse, reply, timeout);
}

Status HislipTransport::lock(Milliseconds timeout, std::string_view sharedKey) {
    Message reply;
    const auto key = std::as_bytes(std::span(sharedKey.data(), sharedKey.size()));
    const auto waitMs = static_cast<std::uint32_t>(
        std::clamp<long long>(timeout.count(), 0, std::numeric_limits<std::uint32_t>::max()));
    const Status s = asyncRequest(AsyncLock, 1, waitMs, AsyncLockResponse, reply,
                                  timeout + kLockReplyGrace, key);
    if (failed(s))
        return s;
    switch (reply.control) {
    case 1:
        return Status::Success;
    case 0:
        return Status::ErrorResourceLocked; // the wait ended with the lock still held elsewhere
    default:
        return Status::ErrorIo;
    }
}

Status HislipTransport::unlock(Milliseconds timeout) {
    Message reply;
    // The release names the last message sent, as the protocol asks.
    const Status s = asyncRequest(AsyncLock, 0, messageId_ - 2, AsyncLockResponse, reply, timeout);
    if (failed(s))
        return s;
    return reply.control == 1 || reply.control == 2 ? Status::Success
                                                    : Status::ErrorSessionNotLocked;
}

} // namespace velloran::visa
