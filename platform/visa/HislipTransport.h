#pragma once

#include "platform/visa/BufferedReader.h"
#include "platform/visa/HislipFramer.h"
#include "platform/visa/ResourceName.h"
#include "platform/visa/TcpSocket.h"
#include "platform/visa/Transport.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velloran::visa {

// HiSLIP client (synchronous and asynchronous channel on one TCP port, default 4880): data
// with END, status byte by AsyncStatusQuery, device clear, remote/local control, exclusive and
// shared locks by AsyncLock. The overlapped mode's extras are not used by the drivers and not
// offered. Payloads are taken
// in pieces as they arrive: the data of a reply go to the reader as the caller reads them,
// the payload of any other message is dropped beyond its first bytes, so no announced length
// makes the client allocate more than it received.
class HislipTransport final : public Transport {
public:
    static Status open(const ResourceName& name, Milliseconds openTimeout,
                       std::unique_ptr<Transport>& transport);

    Status write(std::span<const std::byte> data, bool end, Milliseconds timeout) override;
    Status read(std::span<std::byte> data, std::size_t& got, bool& ended,
                std::optional<char> termChar, Milliseconds timeout) override;
    bool newlineTerminated() const override { return false; }
    Status readStatusByte(std::uint8_t& status, Milliseconds timeout) override;
    Status clear(Milliseconds timeout) override;
    bool clearEndsReply() const override { return true; }
    Status controlRen(RenMode mode, Milliseconds timeout) override;
    InterfaceType interfaceType() const override { return InterfaceType::Tcpip; }

    // An exclusive lock (empty `sharedKey`) or a shared one under that key, waiting up to
    // `timeout` while other sessions hold a lock that excludes it (ErrorResourceLocked then).
    Status lock(Milliseconds timeout, std::string_view sharedKey = {});
    // ErrorSessionNotLocked when this session holds no lock.
    Status unlock(Milliseconds timeout);

    std::uint16_t sessionId() const { return sessionId_; }

private:
    struct Message {
        std::uint8_t type = 0;
        std::uint8_t control = 0;
        std::uint32_t parameter = 0;
        std::vector<std::byte> payload; // its first kKeptPayload bytes
    };
    static constexpr std::size_t kKeptPayload = 256;
    // One channel: its socket and the bytes received but not yet handed out.
    struct Channel {
        TcpSocket socket;
        HislipFramer framer;
    };

    HislipTransport() = default;
    static Status send(Channel& channel, std::uint8_t type, std::uint8_t control,
                       std::uint32_t parameter, std::span<const std::byte> payload,
                       TcpSocket::Deadline deadline);
    // The next piece of the channel's stream (HislipFramer::next), receiving as needed.
    static Status nextPiece(Channel& channel, HislipFramer::Piece& piece,
                            HislipFramer::Header& header, std::span<const std::byte>& bytes,
                            bool& end, TcpSocket::Deadline deadline);
    // The next whole message; what is left of a message under way is dropped first.
    static Status receive(Channel& channel, Message& message, TcpSocket::Deadline deadline);
    // Sends on the asynchronous channel and waits for the reply of type `answer`.
    Status asyncRequest(std::uint8_t type, std::uint8_t control, std::uint32_t parameter,
                        std::uint8_t answer, Message& reply, Milliseconds timeout,
                        std::span<const std::byte> payload = {});
    Status fail(Status s); // a lost peer closes both channels

    Channel sync_, async_;
    std::uint16_t sessionId_ = 0;
    std::uint32_t messageId_ = 0xFFFFFF00u; // id of the next message sent
    BufferedReader reader_;                 // data of the current reply, not yet delivered
    bool rmtDelivered_ = false;             // a reply with END arrived since the last query
    std::uint8_t syncType_ = 0;             // type of the sync message whose payload is under way
};

} // namespace velloran::visa
