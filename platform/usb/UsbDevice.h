#pragma once

#include "platform/kernel/Urb.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace velloran::usb {

using kernel::usb::UsbdStatus;

struct SetupPacket {
    std::uint8_t requestType = 0; // bit 7: device to host
    std::uint8_t request = 0;
    std::uint16_t value = 0, index = 0, length = 0;
};

struct TransferResult {
    UsbdStatus status = kernel::usb::USBD_STATUS_SUCCESS;
    std::size_t actual = 0; // bytes moved, also when the transfer failed part-way
};
using TransferDone = std::function<void(TransferResult)>;
using TransferId = std::uint64_t;

// A USB device as the bus driver reaches it: transfers on the default pipe and on the
// endpoints of the selected configuration. To add a back end (a simulated device, libusb),
// implement this class. Every transfer's `done` runs exactly once: possibly before the
// submitting call returns, possibly on another thread, never with a lock of the device held.
// The caller keeps `data` alive until then and picks ids unique among its transfers.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;

    // A control transfer; `data` has setup.length bytes (received for IN, sent for OUT).
    virtual void control(TransferId id, const SetupPacket& setup, std::span<std::byte> data,
                         TransferDone done) = 0;
    // A bulk or interrupt transfer on `endpoint` (bit 7: IN). An IN transfer ends at a short
    // packet or when `data` is full.
    virtual void transfer(TransferId id, std::uint8_t endpoint, std::span<std::byte> data,
                          TransferDone done) = 0;
    // Ends a transfer in progress with USBD_STATUS_CANCELED (bytes already moved count);
    // nothing when it has finished or is unknown.
    virtual void cancel(TransferId id) = 0;
    // Selects the configuration by value (0: unconfigured).
    virtual UsbdStatus setConfiguration(std::uint8_t value) = 0;
    // Clears a halt (stall) of the endpoint and its data toggle.
    virtual UsbdStatus clearHalt(std::uint8_t endpoint) = 0;
};

} // namespace velloran::usb
