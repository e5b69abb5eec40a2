#pragma once

#include "platform/kernel/Kernel.h"
#include "platform/kernel/UserFile.h"
#include "platform/visa/BufferedReader.h"
#include "platform/visa/ResourceName.h"
#include "platform/visa/Transport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran::visa {

// USB INSTR resources (USBTMC with the USB488 subclass) over the kusbtmc driver: the driver
// moves raw bulk data, so the message headers are added and stripped here. The device is
// found among the driver's device interfaces by vendor, product and serial number (from its
// descriptors, read with the driver's send-request). Status byte, clear and remote/local are
// USB488 class requests; with an interrupt endpoint the status byte arrives there.
// Time-outs run on the kernel's clock: the device is the kernel's peer, so a kernel on
// virtual time (tests) shortens them as it does the driver's own. Every wait asks the thread's
// interrupt check (WaitInterrupt.h) each kInterruptSlice and ends with ErrorAbort when told to.
class UsbTransport final : public Transport {
public:
    // The kernel whose USBTMC devices USB resources name (the process has one; nullptr: none,
    // and USB resources are not found).
    static void useKernel(kernel::Kernel* kernel);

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
    InterfaceType interfaceType() const override { return InterfaceType::Usb; }

private:
    UsbTransport(kernel::Kernel& kernel, std::unique_ptr<kernel::UserFile> file);
    // A class request to the interface; `reply` gets the bytes the device sent.
    Status classRequest(std::uint8_t request, std::uint16_t value, std::uint16_t length,
                        std::vector<std::byte>& reply);
    Status transfer(bool in, std::span<std::byte> data, std::size_t& moved, Milliseconds timeout);
    // After an aborted read: the device drops the request (INITIATE_ABORT_BULK_IN), the
    // driver its read-ahead, the transport what it held.
    Status abortBulkIn();
    void dropInput();

    kernel::Kernel& kernel_;
    std::unique_ptr<kernel::UserFile> file_;
    std::uint16_t interface_ = 0;
    std::uint8_t bulkInEndpoint_ = 0x81;
    std::uint8_t lastInTag_ = 0; // tag of the latest REQUEST_DEV_DEP_MSG_IN
    bool hasInterrupt_ = false;
    std::uint16_t interruptPacket_ = 0;
    std::uint8_t tag_ = 0;        // last bulk tag used
    std::uint8_t statusTag_ = 1;  // last READ_STATUS_BYTE tag (2 to 127)
    std::vector<std::byte> rest_; // message bytes of the last transfer not yet delivered
    bool restEnds_ = false;       // rest_ closes the message
};

} // namespace velloran::visa
