#pragma once

#include <cstdint>

namespace velloran::visa {

// Completion codes of the VISA-like layer. The numbers are those the drivers compare with
// (a time-out is 0xBFFF0015); negative values (bit 31 set) are errors, 0 and positive values
// success, as in the C interface the drivers were written against.
enum class Status : std::uint32_t {
    Success = 0,
    SuccessTermChar = 0x3FFF0005,    // read stopped at the termination character
    SuccessMaxCount = 0x3FFF0006,    // read stopped because the buffer was full
    ErrorInvalidObject = 0xBFFF000E, // no session, or the session was closed
    ErrorResourceLocked = 0xBFFF000F,
    ErrorResourceNotFound = 0xBFFF0011,
    ErrorInvalidResourceName = 0xBFFF0012,
    ErrorTimeout = 0xBFFF0015,
    ErrorAttributeNotSupported = 0xBFFF001D,
    ErrorAttributeState = 0xBFFF001E, // value not allowed for this attribute
    ErrorIo = 0xBFFF003E,
    ErrorInvalidFormat = 0xBFFF003F,
    ErrorNotSupported = 0xBFFF0067, // operation not offered by this interface
    ErrorAbort = 0xBFFF0072,        // the call was aborted from elsewhere
    ErrorSessionNotLocked = 0xBFFF009C,
    ErrorConnectionLost = 0xBFFF00A6,
};

constexpr bool failed(Status s) {
    return (static_cast<std::uint32_t>(s) & 0x80000000u) != 0;
}
constexpr bool succeeded(Status s) {
    return !failed(s);
}
constexpr std::int32_t code(Status s) {
    return static_cast<std::int32_t>(s);
}

// Short English name of a status ("time-out", "I/O error", ...), for messages and logs.
const char* describe(Status s);

} // namespace velloran::visa
