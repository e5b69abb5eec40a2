#include "platform/visa/HislipTransport.h"

#include <algorithm>
#include <cstring>

namespace velloran::visa {
namespace {

enum Type : std::uint8_t {
    Initialize = 0,
    InitializeResponse = 1,
    FatalError = 2,
    Error = 3,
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
constexpr std::uint64_t kMaxPayload = 1ull << 30; // refuse absurd lengths from a broken peer
constexpr std::size_t kChunk = 1u << 20;          // payload bytes per Data message

void put32(std::byte* p, std::uint32_t v) {
    for (int i = 3; i >= 0; --i, v >>= 8)
        p[i] = static_cast<std::byte>(v & 0xFF);
}
void put64(std::byte* p, std::uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8)
        p[i] = static_cast<std::byte>(v & 0xFF);
}
std::uint64_t get(const std::byte* p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | std::to_integer<std::uint64_t>(p[i]);
    return v;
}

} // namespace

Status HislipTransport::send(Channel& channel, std::uint8_t type, std::uint8_t control,
                             std::uint32_t parameter, std::span<const std::byte> payload,
                             TcpSocket::Deadline deadline) {
    std::vector<std::byte> frame(16 + payload.size());
    frame[0] = std::byte{'H'};
    frame[1] = std::byte{'S'};
    frame[2] = std::byte{type};
    frame[3] = std::byte{control};
    put32(&frame[4], parameter);
    put64(&frame[8], payload.size());
    std::copy(payload.begin(), payload.end(), frame.begin() + 16);
    return channel.socket.sendAll(frame, deadline);
}

Status HislipTransport::receive(Channel& channel, Message& message, TcpSocket::Deadline deadline) {
    for (;;) {
        if (channel.raw.size() >= 16) {
            if (channel.raw[0] != std::byte{'H'} || channel.raw[1] != std::byte{'S'})
                return Status::ErrorIo;
            const std::uint64_t length = get(&channel.raw[8], 8);
            if (length > kMaxPayload)
                return Status::ErrorIo;
            if (channel.raw.size() >= 16 + length) {
                message.type = std::to_integer<std::uint8_t>(channel.raw[2]);
                message.control = std::to_integer<std::uint8_t>(channel.raw[3]);
                message.parameter = static_cast<std::uint32_t>(get(&channel.raw[4], 4));
                message.payload.assign(channel.raw.begin() + 16,
                                       channel.raw.begin() + 16 + static_cast<long>(length));
                channel.raw.erase(channel.raw.begin(),
                                  channel.raw.begin() + 16 + static_cast<long>(length));
                return Status::Success;
            }
        }
        std::byte chunk[65536];
        std::size_t got = 0;
        const Status s = channel.socket.receiveSome(chunk, got, deadline);
        if (failed(s))
            return s;
        channel.raw.insert(channel.raw.end(), chunk, chunk + got);
    }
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
    const auto deadline = TcpSocket::deadlineAfter(timeout);
    const Status result = reader_.read(data, got, ended, termChar, [&] {
        Message m;
        const Status s = receive(sync_, m, deadline);
        if (failed(s))
            return fail(s);
        switch (m.type) {
        case Data:
        case DataEnd:
            reader_.append(m.payload, m.type == DataEnd);
            break;
        case Interrupted:
            reader_.clear();
            break;
        case FatalError:
            return fail(Status::ErrorConnectionLost);
        default: // Error and anything unexpected: not part of the reply
            break;
        }
        return Status::Success;
    });
    if (result == Status::Success && ended)
        rmtDelivered_ = true;
    return result;
}

Status HislipTransport::asyncRequest(std::uint8_t type, std::uint8_t control,
                                     std::uint32_t parameter, std::uint8_t answer, Message& reply,
                                     Milliseconds timeout) {
    const auto deadline = TcpSocket::deadlineAfter(timeout);
    Status s = send(async_, type, control, parameter, {}, deadline);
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
    messageId_ = kFirstMessageId;
    return Status::Success;
}

Status HislipTransport::controlRen(RenMode mode, Milliseconds timeout) {
    Message reply;
    return asyncRequest(AsyncRemoteLocalControl, static_cast<std::uint8_t>(mode), messageId_ - 2,
                        AsyncRemoteLocalResponse, reply, timeout);
}

} // namespace velloran::visa
