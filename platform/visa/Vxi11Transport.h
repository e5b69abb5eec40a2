#pragma once

#include "platform/visa/BufferedReader.h"
#include "platform/visa/ResourceName.h"
#include "platform/visa/Transport.h"
#include "platform/visa/Vxi11Rpc.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velloran::visa {

// VXI-11 client ("TCPIP[n]::host[::device]::INSTR"): one link on the core channel, found
// through the host's portmapper (TCP port 111), and the abort channel, connected when first
// needed. A host written "name:port" asks the portmapper on that port instead (a test peer
// that is its own portmapper). Every call passes the session's time-out to the device as its
// I/O time-out and waits for the reply a little longer than that. The device's error codes
// become the layer's statuses: I/O time-out ErrorTimeout, device locked ErrorResourceLocked,
// abort ErrorAbort, a link or channel that is gone ErrorConnectionLost.
class Vxi11Transport final : public Transport {
public:
    static Status open(const ResourceName& name, Milliseconds openTimeout,
                       std::unique_ptr<Transport>& transport);
    ~Vxi11Transport() override; // destroy_link, then both channels close

    // Messages larger than the device's maximum receive size go out in several device_write
    // calls, END on the last.
    Status write(std::span<const std::byte> data, bool end, Milliseconds timeout) override;
    Status read(std::span<std::byte> data, std::size_t& got, bool& ended,
                std::optional<char> termChar, Milliseconds timeout) override;
    bool newlineTerminated() const override { return false; }
    Status readStatusByte(std::uint8_t& status, Milliseconds timeout) override;
    // device_clear; the part of a reply read ahead is dropped with the device's output.
    Status clear(Milliseconds timeout) override;
    bool clearEndsReply() const override { return true; }
    // Go-to-local (Deassert, DeassertGoToLocal, AddressGoToLocal) is device_local, remote
    // (Assert, AssertAddress) device_remote; local lockout has no VXI-11 call.
    Status controlRen(RenMode mode, Milliseconds timeout) override;
    InterfaceType interfaceType() const override { return InterfaceType::Tcpip; }

    // Exclusive lock of the device for this link, waiting up to `timeout` while another
    // link holds it (ErrorResourceLocked then). Other links' I/O fails at once while locked.
    Status lock(Milliseconds timeout);
    // ErrorSessionNotLocked when this link holds no lock.
    Status unlock(Milliseconds timeout);
    // device_abort on the abort channel. The one call that may come from another thread:
    // it ends a device_read or device_write under way on the core channel with ErrorAbort.
    Status abort(Milliseconds timeout);

    std::int32_t link() const { return link_; }
    std::uint32_t maxReceiveSize() const { return maxReceiveSize_; }

private:
    Vxi11Transport();
    Status fail(Status s); // a lost core channel ends the link
    Status checkLink() const;

    vxi11::RpcChannel core_;
    std::string host_;
    std::int32_t link_ = 0;
    std::uint32_t maxReceiveSize_ = 0;
    std::uint16_t abortPort_ = 0;
    bool linked_ = false;
    BufferedReader reader_;        // bytes of the current reply read ahead of the caller
    std::vector<char> readBuffer_; // where device_read replies are decoded, kept for the next

    std::mutex abortMutex_; // the abort channel, used from any thread
    vxi11::RpcChannel abortChannel_;
};

} // namespace velloran::visa
