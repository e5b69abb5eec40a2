#pragma once

#include <cstdint>

namespace velloran::visa {

// Session attributes the drivers read or set, numbered as in the C interface.
enum class Attribute : std::uint32_t {
    TermChar = 0x3FFF0018,        // termination character of raw reads (0..255), default '\n'
    TimeoutValue = 0x3FFF001A,    // I/O time-out in ms, default 2000
    TermCharEnabled = 0x3FFF0038, // raw reads stop at TermChar (0/1), default 0
    InterfaceType = 0x3FFF0171,   // read only: InterfaceType below
};

// Hardware interface types as the drivers test them.
enum class InterfaceType : std::uint16_t { Gpib = 1, Tcpip = 6, Usb = 7 };

// Remote-enable / go-to-local requests (the numbering is shared by GPIB, USBTMC and HiSLIP).
enum class RenMode : std::uint8_t {
    Deassert = 0,
    Assert = 1,
    DeassertGoToLocal = 2,
    AssertAddress = 3,
    AssertLocalLockout = 4,
    AssertAddressLocalLockout = 5,
    AddressGoToLocal = 6,
};

} // namespace velloran::visa
