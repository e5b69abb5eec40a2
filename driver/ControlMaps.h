#pragma once

#include "platform/kernel/NtStatus.h"
#include "platform/kernel/Urb.h"

#include <cstdint>
#include <optional>

namespace velloran::driver {

// The request-block function for a control request (bmRequestType with bit 7 cleared);
// nullopt for the requests user mode may not send.
std::optional<std::uint16_t> controlFunction(std::uint8_t requestType, std::uint8_t request);

// The status returned for a request block that came back with a USB error.
kernel::NtStatus statusForUsbError(kernel::usb::UsbdStatus status);

} // namespace velloran::driver
