#pragma once

#include "platform/kernel/Device.h"
#include "platform/kernel/NtStatus.h"
#include "platform/kernel/Pool.h"

#include <cstdint>

namespace velloran::driver {

// kusbtmc: the function driver for USB Test and Measurement Class devices, written against
// the kernel layer. User mode opens a device through its interface and reads and writes raw
// bulk data (no USBTMC header is added or stripped) and controls it with the codes below.

inline constexpr const char* kInterfaceGuid = "{A9FDBB24-128A-11D5-9961-00108335E361}";
inline constexpr kernel::PoolTag kPoolTag = kernel::poolTag("KUSB");

// Registry values of the device's software key: whole seconds, 0 = no time-out.
inline constexpr const char* kTimeoutReadValue = "TimeoutRead";
inline constexpr const char* kTimeoutWriteValue = "TimeoutWrite";

// Device-control codes (buffered).
inline constexpr std::uint32_t USBTMC_GET_INFO = 0x80002000;
inline constexpr std::uint32_t USBTMC_CANCEL_IO = 0x80002004;
inline constexpr std::uint32_t USBTMC_WAIT_INTERRUPT = 0x80002008;
inline constexpr std::uint32_t USBTMC_RESET_PIPE = 0x8000201C;
inline constexpr std::uint32_t USBTMC_SEND_REQUEST = 0x80002080;
inline constexpr std::uint32_t USBTMC_GET_LAST_ERROR = 0x80002088;

// Pipe selectors of USBTMC_CANCEL_IO and USBTMC_RESET_PIPE.
inline constexpr std::uint32_t kPipeInterruptIn = 1;
inline constexpr std::uint32_t kPipeBulkIn = 2;
inline constexpr std::uint32_t kPipeBulkOut = 3;
inline constexpr std::uint32_t kPipeAll = 4;

// USBTMC_GET_INFO output: 1, 0, 16 (16-bit each), then 64 wide characters of maker text.
inline constexpr std::uint32_t kDriverInfoBytes = 134;
inline constexpr const char* kDriverMaker = "IVI Foundation, Inc";

// The send-request block: 24 bytes natively (data pointer 64-bit at 8, reserved byte at 16),
// 16 bytes from a 32-bit process (pointer 32-bit at 8, reserved byte at 12).
inline constexpr std::uint32_t kSendRequestBytes = 24;
inline constexpr std::uint32_t kSendRequestBytes32 = 16;

// The driver's entry: fills the dispatch table. Always succeeds.
kernel::NtStatus driverEntry(kernel::DriverObject& driver);

} // namespace velloran::driver
