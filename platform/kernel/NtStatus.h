/*
 * Defines the kernel layer's status values and the sign test that sorts them into success and
 * failure.
 */
#pragma once

#include <cstdint>

namespace velloran::kernel {

// Completion codes of the kernel layer, with the numbers drivers and callers compare with.
// Bit 31 set is an error, bit 30 alone a warning; everything else is success.
using NtStatus = std::uint32_t;

inline constexpr NtStatus STATUS_SUCCESS = 0x00000000;
inline constexpr NtStatus STATUS_TIMEOUT = 0x00000102;
// Counts as success in ntSuccess, so code that must know whether a request is finished has to
// compare with this value itself.
inline constexpr NtStatus STATUS_PENDING = 0x00000103;
// The top bit is set, so ntSuccess is false for this warning too.
inline constexpr NtStatus STATUS_BUFFER_OVERFLOW = 0x80000005;
inline constexpr NtStatus STATUS_UNSUCCESSFUL = 0xC0000001;
inline constexpr NtStatus STATUS_NOT_IMPLEMENTED = 0xC0000002;
inline constexpr NtStatus STATUS_ACCESS_VIOLATION = 0xC0000005;
inline constexpr NtStatus STATUS_INVALID_PARAMETER = 0xC000000D;
inline constexpr NtStatus STATUS_NO_SUCH_DEVICE = 0xC000000E;
inline constexpr NtStatus STATUS_INVALID_DEVICE_REQUEST = 0xC0000010;
// Returned by a completion routine, this is a signal to ioCompleteRequest to stop.
inline constexpr NtStatus STATUS_MORE_PROCESSING_REQUIRED = 0xC0000016;
inline constexpr NtStatus STATUS_NO_MEMORY = 0xC0000017;
inline constexpr NtStatus STATUS_DELETE_PENDING = 0xC0000056;
inline constexpr NtStatus STATUS_INSUFFICIENT_RESOURCES = 0xC000009A;
inline constexpr NtStatus STATUS_DEVICE_NOT_CONNECTED = 0xC000009D;
inline constexpr NtStatus STATUS_NOT_SUPPORTED = 0xC00000BB;
inline constexpr NtStatus STATUS_UNEXPECTED_IO_ERROR = 0xC00000E9;
inline constexpr NtStatus STATUS_CANCELLED = 0xC0000120;
inline constexpr NtStatus STATUS_FILE_CLOSED = 0xC0000128;
inline constexpr NtStatus STATUS_IO_DEVICE_ERROR = 0xC0000185;
inline constexpr NtStatus STATUS_POWER_STATE_INVALID = 0xC00002D3;

// The cast turns bit 31 into the sign: 0x00000103 becomes 259 and passes, 0xC0000001 becomes
// -1073741823 and fails.
constexpr bool ntSuccess(NtStatus s) {
    return static_cast<std::int32_t>(s) >= 0;
}

} // namespace velloran::kernel
