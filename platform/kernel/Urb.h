#pragma once

#include "platform/kernel/Irp.h"
#include "platform/kernel/Pool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::kernel::usb {

// USB request block functions.
enum UrbFunction : std::uint16_t {
    URB_FUNCTION_SELECT_CONFIGURATION = 0x0000,
    URB_FUNCTION_SELECT_INTERFACE = 0x0001,
    URB_FUNCTION_ABORT_PIPE = 0x0002,
    URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER = 0x0009,
    URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE = 0x000B,
    URB_FUNCTION_SET_DESCRIPTOR_TO_DEVICE = 0x000C,
    URB_FUNCTION_SET_FEATURE_TO_DEVICE = 0x000D,
    URB_FUNCTION_SET_FEATURE_TO_INTERFACE = 0x000E,
    URB_FUNCTION_SET_FEATURE_TO_ENDPOINT = 0x000F,
    URB_FUNCTION_CLEAR_FEATURE_TO_DEVICE = 0x0010,
    URB_FUNCTION_CLEAR_FEATURE_TO_INTERFACE = 0x0011,
    URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT = 0x0012,
    URB_FUNCTION_GET_STATUS_FROM_DEVICE = 0x0013,
    URB_FUNCTION_GET_STATUS_FROM_INTERFACE = 0x0014,
    URB_FUNCTION_GET_STATUS_FROM_ENDPOINT = 0x0015,
    URB_FUNCTION_VENDOR_DEVICE = 0x0017,
    URB_FUNCTION_VENDOR_INTERFACE = 0x0018,
    URB_FUNCTION_VENDOR_ENDPOINT = 0x0019,
    URB_FUNCTION_CLASS_DEVICE = 0x001A,
    URB_FUNCTION_CLASS_INTERFACE = 0x001B,
    URB_FUNCTION_CLASS_ENDPOINT = 0x001C,
    URB_FUNCTION_RESERVE_0X001D = 0x001D,
    URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL = 0x001E,
    URB_FUNCTION_CLASS_OTHER = 0x001F,
    URB_FUNCTION_VENDOR_OTHER = 0x0020,
    URB_FUNCTION_GET_STATUS_FROM_OTHER = 0x0021,
    URB_FUNCTION_CLEAR_FEATURE_TO_OTHER = 0x0022,
    URB_FUNCTION_SET_FEATURE_TO_OTHER = 0x0023,
    URB_FUNCTION_GET_DESCRIPTOR_FROM_ENDPOINT = 0x0024,
    URB_FUNCTION_SET_DESCRIPTOR_TO_ENDPOINT = 0x0025,
    URB_FUNCTION_GET_CONFIGURATION = 0x0026,
    URB_FUNCTION_GET_INTERFACE = 0x0027,
    URB_FUNCTION_GET_DESCRIPTOR_FROM_INTERFACE = 0x0028,
    URB_FUNCTION_SET_DESCRIPTOR_TO_INTERFACE = 0x0029,
};

// USB status of a request block (bit 31 set: error).
using UsbdStatus = std::uint32_t;
inline constexpr UsbdStatus USBD_STATUS_SUCCESS = 0x00000000;
inline constexpr UsbdStatus USBD_STATUS_PENDING = 0x40000000;
inline constexpr UsbdStatus USBD_STATUS_CRC = 0xC0000001;
inline constexpr UsbdStatus USBD_STATUS_STALL_PID = 0xC0000004;
inline constexpr UsbdStatus USBD_STATUS_DEV_NOT_RESPONDING = 0xC0000005;
inline constexpr UsbdStatus USBD_STATUS_DATA_OVERRUN = 0xC0000008;
inline constexpr UsbdStatus USBD_STATUS_BUFFER_OVERRUN = 0xC000000C;
inline constexpr UsbdStatus USBD_STATUS_DEVICE_GONE = 0xC0007000;
inline constexpr UsbdStatus USBD_STATUS_CANCELED = 0xC0010000;
inline constexpr UsbdStatus USBD_STATUS_NO_MEMORY = 0x80000100;
inline constexpr UsbdStatus USBD_STATUS_INVALID_URB_FUNCTION = 0x80000200;
inline constexpr UsbdStatus USBD_STATUS_INVALID_PARAMETER = 0x80000300;
constexpr bool usbdError(UsbdStatus s) {
    return (s & 0x80000000u) != 0;
}

inline constexpr std::uint32_t USBD_TRANSFER_DIRECTION_IN = 0x1;
inline constexpr std::uint32_t USBD_SHORT_TRANSFER_OK = 0x2;

using PipeHandle = std::uintptr_t; // 0: none
using ConfigurationHandle = std::uintptr_t;

enum PipeType : std::uint32_t {
    UsbdPipeControl = 0,
    UsbdPipeIsochronous = 1,
    UsbdPipeBulk = 2,
    UsbdPipeInterrupt = 3
};

// The platform's pipe information record, filled by the bus on select configuration.
struct PipeInformation {
    std::uint16_t maximumPacketSize = 0;
    std::uint8_t endpointAddress = 0; // bit 7 set for IN
    std::uint8_t interval = 0;
    std::uint32_t pipeType = 0;
    PipeHandle handle = 0;
    std::uint32_t maximumTransferSize = 0; // asked by the driver
    std::uint32_t pipeFlags = 0;
};

struct InterfaceInformation {
    std::uint8_t interfaceNumber = 0, alternateSetting = 0;
    std::uint8_t interfaceClass = 0, interfaceSubClass = 0, interfaceProtocol = 0;
    std::uintptr_t handle = 0;
    std::vector<PipeInformation> pipes; // one per endpoint of the interface descriptor
};

// A typed USB request block. `header.length` is the size the driver asked for; the bus
// refuses a block shorter than its function needs.
struct Urb {
    struct {
        std::uint16_t length = 0;
        std::uint16_t function = 0;
        UsbdStatus status = 0;
    } header;
    struct { // descriptor, feature, status, vendor and class requests
        std::uint32_t transferFlags = 0;
        std::uint32_t transferLength = 0;
        std::byte* buffer = nullptr;
        Mdl* mdl = nullptr;
        // Bytes 128 to 133 of the block: bmRequestType (reserved bits), bRequest, wValue,
        // wIndex. Descriptor requests carry index and type in wValue, the language in wIndex.
        std::uint8_t requestType = 0, request = 0;
        std::uint16_t value = 0, index = 0;
    } control;
    struct {
        const std::uint8_t* configuration = nullptr; // nullptr: deconfigure
        ConfigurationHandle handle = 0;
        std::vector<InterfaceInformation> interfaces;
    } select;
    struct { // pipe requests and bulk or interrupt transfers
        PipeHandle pipe = 0;
        std::uint32_t transferFlags = 0;
        std::uint32_t transferLength = 0;
        std::byte* buffer = nullptr;
        Mdl* mdl = nullptr;
    } transfer;
};

// Sizes of the request blocks by kind, as drivers allocate them.
inline constexpr std::uint16_t kControlDescriptorUrbBytes = 136;
inline constexpr std::uint16_t kControlTransferUrbBytes = 136;
inline constexpr std::uint16_t kSelectConfigurationUrbBytes = 88;
inline constexpr std::uint16_t kPipeRequestUrbBytes = 40;
inline constexpr std::uint16_t kBulkTransferUrbBytes = 128;

inline constexpr PoolTag kConfigurationRequestTag = poolTag("USBD");

// The configuration-request helper: a select-configuration block for `configuration` (its
// whole descriptor) listing the given interfaces, each with one pipe record per endpoint its
// descriptor declares; nullptr when the pool has no memory. Free with
// freeUrb(kernel, urb, kConfigurationRequestTag).
Urb* createConfigurationRequest(Kernel& kernel, const std::uint8_t* configuration,
                                const std::vector<const std::uint8_t*>& interfaces);
Urb* allocateUrb(Kernel& kernel, std::uint16_t function, std::uint16_t length, PoolTag tag);
void freeUrb(Kernel& kernel, Urb* urb, PoolTag tag);

} // namespace velloran::kernel::usb
