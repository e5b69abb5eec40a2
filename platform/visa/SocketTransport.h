#pragma once

#include "platform/visa/BufferedReader.h"
#include "platform/visa/ResourceName.h"
#include "platform/visa/TcpSocket.h"
#include "platform/visa/Transport.h"

#include <memory>

namespace velloran::visa {

// Raw SCPI over TCP ("::SOCKET"): no message framing, messages end with '\n'. The status
// byte is read with "*STB?"; a device clear can only drop unread input; go-to-local does not
// exist on this interface.
class SocketTransport final : public Transport {
public:
    static Status open(const ResourceName& name, Milliseconds openTimeout,
                       std::unique_ptr<Transport>& transport);

    Status write(std::span<const std::byte> data, bool end, Milliseconds timeout) override;
    Status read(std::span<std::byte> data, std::size_t& got, bool& ended,
                std::optional<char> termChar, Milliseconds timeout) override;
    bool newlineTerminated() const override { return true; }
    Status readStatusByte(std::uint8_t& status, Milliseconds timeout) override;
    Status clear(Milliseconds timeout) override;
    bool clearEndsReply() const override { return false; }
    Status controlRen(RenMode mode, Milliseconds timeout) override;
    InterfaceType interfaceType() const override { return InterfaceType::Tcpip; }

private:
    explicit SocketTransport(TcpSocket socket) : socket_(std::move(socket)) {}

    TcpSocket socket_;
    BufferedReader reader_;
};

} // namespace velloran::visa
