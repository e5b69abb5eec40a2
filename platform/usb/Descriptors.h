#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velloran::usb {

using Bytes = std::vector<std::uint8_t>;

// Builders of standard descriptors (little-endian, as on the wire) for simulated devices.
struct EndpointSpec {
    std::uint8_t address = 0;    // bit 7: IN
    std::uint8_t attributes = 2; // 2 bulk, 3 interrupt
    std::uint16_t maxPacket = 64;
    std::uint8_t interval = 0;
};

Bytes deviceDescriptor(std::uint16_t vendor, std::uint16_t product, std::uint8_t serialIndex = 3,
                       std::uint16_t maxPacket0 = 64);
// One configuration (value 1) with one interface of the given class triple and endpoints.
Bytes configurationDescriptor(const std::vector<EndpointSpec>& endpoints,
                              std::uint8_t interfaceClass = 0xFE,
                              std::uint8_t interfaceSubClass = 0x03,
                              std::uint8_t interfaceProtocol = 0x01, std::uint8_t interfaces = 1);
// String descriptor 0 (English, 0x0409) or the UTF-16 form of an ASCII text.
Bytes languageDescriptor();
Bytes stringDescriptor(const std::string& ascii);
// The ASCII text of a string descriptor; nullopt when it is malformed.
std::optional<std::string> stringText(const Bytes& descriptor);

} // namespace velloran::usb
