#pragma once

#include "platform/visa/Status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velloran::visa {

// A parsed resource string. Keywords are case-insensitive, the host keeps its spelling.
//   TCPIP[n]::host::port::SOCKET             raw socket, newline-terminated messages
//   TCPIP[n]::host::hislipN[,port]::INSTR    HiSLIP (default port 4880)
//   TCPIP[n]::host[::device]::INSTR          VXI-11 (device default "inst0")
//   USB[n]::vendor::product::serial[::interface]::INSTR
struct ResourceName {
    enum class Kind { Socket, Hislip, Vxi11, Usb };

    Kind kind = Kind::Socket;
    unsigned board = 0;
    std::string host;       // TCPIP kinds
    std::uint16_t port = 0; // Socket and Hislip
    std::string device;     // "hislip0", "inst0", ... (TCPIP INSTR kinds)
    std::uint16_t usbVendor = 0, usbProduct = 0;
    std::string usbSerial;
    unsigned usbInterface = 0;

    // nullopt when the text is not a resource string of one of the forms above.
    static std::optional<ResourceName> parse(std::string_view text);
};

} // namespace velloran::visa
