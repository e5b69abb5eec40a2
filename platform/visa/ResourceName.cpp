#include "platform/visa/ResourceName.h"

#include "platform/text/Strings.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace velloran::visa {
namespace {

std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> out;
    for (;;) {
        const auto at = text.find("::");
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return out;
        text.remove_prefix(at + 2);
    }
}

// Decimal, or hexadecimal with a 0x prefix where `hexAllowed`.
template <typename T> bool number(std::string_view s, T& value, bool hexAllowed = false) {
    int base = 10;
    if (hexAllowed && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    if (s.empty())
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    return ec == std::errc() && end == s.data() + s.size();
}

// "TCPIP", "TCPIP0", "USB3": the interface keyword and its board number.
bool boardOf(std::string_view field, std::string_view keyword, unsigned& n) {
    const std::string f = text::ToUpperAscii(field);
    if (f.rfind(keyword, 0) != 0)
        return false;
    const std::string_view digits = std::string_view(f).substr(keyword.size());
    n = 0;
    return digits.empty() || number(digits, n);
}

} // namespace

std::optional<ResourceName> ResourceName::parse(std::string_view text) {
    const auto fields = splitFields(text);
    if (fields.size() < 2 ||
        std::any_of(fields.begin(), fields.end(), [](std::string_view f) { return f.empty(); }))
        return std::nullopt;
    ResourceName r;
    const std::string cls = text::ToUpperAscii(fields.back());
    if (boardOf(fields[0], "TCPIP", r.board)) {
        r.host = std::string(fields[1]);
        if (cls == "SOCKET" && fields.size() == 4) {
            r.kind = Kind::Socket;
            if (!number(fields[2], r.port) || r.port == 0)
                return std::nullopt;
            return r;
        }
        if (cls != "INSTR" || fields.size() > 4)
            return std::nullopt;
        r.device = fields.size() == 4 ? std::string(fields[2]) : "inst0";
        const std::string dev = text::ToUpperAscii(r.device);
        if (dev.rfind("HISLIP", 0) == 0) {
            r.kind = Kind::Hislip;
            r.port = 4880;
            const auto comma = r.device.find(',');
            if (comma != std::string::npos) {
                if (!number(std::string_view(r.device).substr(comma + 1), r.port) || r.port == 0)
                    return std::nullopt;
                r.device.resize(comma);
            }
            unsigned index = 0;
            if (!number(std::string_view(r.device).substr(6), index))
                return std::nullopt;
            return r;
        }
        r.kind = Kind::Vxi11;
        return r;
    }
    if (boardOf(fields[0], "USB", r.board)) {
        if (cls != "INSTR" || fields.size() < 5 || fields.size() > 6)
            return std::nullopt;
        r.kind = Kind::Usb;
        if (!number(fields[1], r.usbVendor, true) || !number(fields[2], r.usbProduct, true))
            return std::nullopt;
        r.usbSerial = std::string(fields[3]);
        if (fields.size() == 6 && !number(fields[4], r.usbInterface))
            return std::nullopt;
        return r;
    }
    return std::nullopt;
}

} // namespace velloran::visa
