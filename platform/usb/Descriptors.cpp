/*
 * Builds the byte form of standard USB descriptors for simulated devices and reads the text back
 * out of string descriptors. Sixteen-bit fields go through put16, low byte first, so the product
 * id 0x1234 becomes 34 12.
 */
#include "platform/usb/Descriptors.h"

namespace velloran::usb {

namespace {
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
} // namespace

Bytes deviceDescriptor(std::uint16_t vendor, std::uint16_t product, std::uint8_t serialIndex,
                       std::uint16_t maxPacket0) {
    Bytes b = {18, 1, 0x00, 0x02, 0, 0, 0, static_cast<std::uint8_t>(maxPacket0)};
    put16(b, vendor);
    put16(b, product);
    put16(b, 0x0100);
    b.push_back(1); // manufacturer
    b.push_back(2); // product
    b.push_back(serialIndex);
    b.push_back(1); // configurations
    return b;
}

Bytes configurationDescriptor(const std::vector<EndpointSpec>& endpoints,
                              std::uint8_t interfaceClass, std::uint8_t interfaceSubClass,
                              std::uint8_t interfaceProtocol, std::uint8_t interfaces) {
    // Bytes 2 and 3, the total length, stay zero until all endpoints are appended. Two endpoints
    // give 9 + 9 + 2 * 7 = 32, stored as 0x20, 0x00.
    Bytes b = {9, 2, 0, 0, interfaces, 1, 0, 0xA0, 50};
    b.insert(b.end(), {9, 4, 0, 0, static_cast<std::uint8_t>(endpoints.size()), interfaceClass,
                       interfaceSubClass, interfaceProtocol, 0});
    for (const EndpointSpec& e : endpoints) {
        b.insert(b.end(), {7, 5, e.address, e.attributes});
        put16(b, e.maxPacket);
        b.push_back(e.interval);
    }
    b[2] = static_cast<std::uint8_t>(b.size() & 0xFF);
    b[3] = static_cast<std::uint8_t>(b.size() >> 8);
    return b;
}

Bytes languageDescriptor() {
    return {4, 3, 0x09, 0x04};
}

Bytes stringDescriptor(const std::string& ascii) {
    // The length counts the two header bytes and two bytes per character: "AB" gives 6.
    Bytes b = {static_cast<std::uint8_t>(2 + 2 * ascii.size()), 3};
    for (char c : ascii)
        put16(b, static_cast<std::uint8_t>(c));
    return b;
}

std::optional<std::string> stringText(const Bytes& d) {
    // Bytes beyond the stated length d[0] are tolerated and ignored; a length beyond the data or
    // an odd one is malformed.
    if (d.size() < 2 || d[1] != 3 || d[0] > d.size() || d[0] % 2 != 0)
        return std::nullopt;
    std::string s;
    // A unit outside ASCII becomes '?', so the text keeps one character per UTF-16 unit.
    for (std::size_t i = 2; i + 1 < d[0]; i += 2)
        s.push_back(d[i + 1] == 0 && d[i] < 0x80 ? static_cast<char>(d[i]) : '?');
    return s;
}

} // namespace velloran::usb
