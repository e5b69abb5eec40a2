/*
 * Two stateless lookups that a control request passes on its way through the driver.
 * controlFunction picks the URB function from the setup bytes before anything is sent, and turns
 * away requests that would change the configuration or interface behind the driver's back.
 * statusForUsbError turns the USB error of a returned URB into the NT status the caller sees.
 * sendRequest uses the first directly and the second through submitRequestUrbSync.
 */
#include "driver/ControlMaps.h"

#include <array>
#include <utility>

namespace velloran::driver {

using namespace kernel::usb;

// The outer switch goes by type and recipient, the inner ones by request number. The direction bit
// is masked off here, so 0x80 with request 6 is looked up as 0x00 and gives
// URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE.
std::optional<std::uint16_t> controlFunction(std::uint8_t requestType, std::uint8_t request) {
    switch (requestType & 0x7F) {
    case 0x00:
        switch (request) {
        case 0:
            return URB_FUNCTION_GET_STATUS_FROM_DEVICE;
        case 1:
            return URB_FUNCTION_CLEAR_FEATURE_TO_DEVICE;
        case 3:
            return URB_FUNCTION_SET_FEATURE_TO_DEVICE;
        case 6:
            return URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
        case 7:
            return URB_FUNCTION_SET_DESCRIPTOR_TO_DEVICE;
        case 8:
            return URB_FUNCTION_GET_CONFIGURATION;
        // SET_CONFIGURATION would reconfigure the device under the driver's pipe table.
        case 9:
            return std::nullopt;
        default:
            // Standard requests without a function of their own go out as vendor device requests;
            // the other standard recipients below fall back to this same function.
            return URB_FUNCTION_VENDOR_DEVICE;
        }
    case 0x01:
        switch (request) {
        case 0:
            return URB_FUNCTION_GET_STATUS_FROM_INTERFACE;
        case 1:
            return URB_FUNCTION_CLEAR_FEATURE_TO_INTERFACE;
        case 3:
            return URB_FUNCTION_SET_FEATURE_TO_INTERFACE;
        case 6:
            return URB_FUNCTION_GET_DESCRIPTOR_FROM_INTERFACE;
        case 7:
            return URB_FUNCTION_SET_DESCRIPTOR_TO_INTERFACE;
        case 10:
            return URB_FUNCTION_GET_INTERFACE;
        // SET_INTERFACE would replace the pipes the driver holds.
        case 11:
            return std::nullopt;
        default:
            return URB_FUNCTION_VENDOR_DEVICE;
        }
    case 0x02:
        switch (request) {
        case 0:
            return URB_FUNCTION_GET_STATUS_FROM_ENDPOINT;
        case 1:
            return URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT;
        case 3:
            return URB_FUNCTION_SET_FEATURE_TO_ENDPOINT;
        case 6:
            return URB_FUNCTION_GET_DESCRIPTOR_FROM_ENDPOINT;
        case 7:
            return URB_FUNCTION_SET_DESCRIPTOR_TO_ENDPOINT;
        default:
            return URB_FUNCTION_VENDOR_DEVICE;
        }
    case 0x03:
        switch (request) {
        case 0:
            return URB_FUNCTION_GET_STATUS_FROM_OTHER;
        case 1:
            return URB_FUNCTION_CLEAR_FEATURE_TO_OTHER;
        case 3:
            return URB_FUNCTION_SET_FEATURE_TO_OTHER;
        // Descriptor requests to this recipient are refused, both get and set.
        case 6:
        case 7:
            return std::nullopt;
        default:
            return URB_FUNCTION_VENDOR_DEVICE;
        }
    case 0x20:
        // Class and vendor requests are chosen by recipient alone; the request number is not
        // looked at.
        return URB_FUNCTION_CLASS_DEVICE;
    case 0x21:
        return URB_FUNCTION_CLASS_INTERFACE;
    case 0x22:
        return URB_FUNCTION_CLASS_ENDPOINT;
    case 0x23:
        return URB_FUNCTION_CLASS_OTHER;
    case 0x40:
        return URB_FUNCTION_VENDOR_DEVICE;
    case 0x41:
        return URB_FUNCTION_VENDOR_INTERFACE;
    case 0x42:
        return URB_FUNCTION_VENDOR_ENDPOINT;
    case 0x43:
        return URB_FUNCTION_VENDOR_OTHER;
    default:
        // Other combinations, such as 0x60, still get a function code and not nullopt, so
        // sendRequest goes on to submit them.
        return URB_FUNCTION_RESERVE_0X001D;
    }
}

// Looks the status up by exact value; for example 0xC0000005 gives 0xC00000B5.
kernel::NtStatus statusForUsbError(UsbdStatus status) {
    static constexpr std::array<std::pair<UsbdStatus, kernel::NtStatus>, 28> table = {{
        {0x80000100, 0xC0000017}, {0x80000200, 0xC00000AF},
        {0x80000300, 0xC000000D}, {0x80000400, 0xC00000BF},
        {0x80000500, 0xC000013E}, {0x80000600, 0xC00000AC},
        {0x80000700, 0xC000009A}, {0x80000800, 0xC00000C2},
        {0x80000900, 0xC00000C3}, {0xC0000001, 0xC000003F},
        {0xC0000002, 0xC0000287}, {0xC0000003, 0xC000002B},
        {0xC0000004, 0xC0000010}, {0xC0000005, 0xC00000B5},
        {0xC0000006, 0xC000000B}, {0xC0000007, 0xC0000214},
        {0xC0000008, 0xC000003C}, {0xC0000009, 0xC000003D},
        {0xC000000C, 0xC000000C}, {0xC000000D, 0xC000003E},
        {0xC000000F, 0x80000016}, {0xC0000010, 0x80000005},
        {0xC0000030, 0xC00000A3}, {0xC0000A00, 0xC0000134},
        {0xC0000C00, 0xC0000018}, {0xC0000D00, 0xC0000264},
        {0xC0000F00, 0xC00000E7}, {0, 0},
    }};
    // The closing zero pair is never matched, so a status of 0, like a value that is not in the
    // table, ends as STATUS_UNEXPECTED_IO_ERROR.
    for (const auto& [usb, nt] : table)
        if (usb == status && usb != 0)
            return nt;
    return kernel::STATUS_UNEXPECTED_IO_ERROR;
}

} // namespace velloran::driver
