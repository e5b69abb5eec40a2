#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velloran::com {

// A 128-bit class or interface identifier in its usual field layout.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

using IID = Guid;
using CLSID = Guid;
using CATID = Guid;

namespace detail {
constexpr int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
constexpr bool hexField(std::string_view text, std::size_t at, std::size_t digits,
                        std::uint64_t& out) {
    out = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        int v = hexValue(text[at + i]);
        if (v < 0)
            return false;
        out = out * 16 + static_cast<std::uint64_t>(v);
    }
    return true;
}
} // namespace detail

// Reads the registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits
// of either case, braces required); anything else gives nothing.
constexpr std::optional<Guid> parseGuid(std::string_view text) {
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return std::nullopt;
    Guid g;
    std::uint64_t v = 0;
    if (!detail::hexField(text, 1, 8, v))
        return std::nullopt;
    g.data1 = static_cast<std::uint32_t>(v);
    if (!detail::hexField(text, 10, 4, v))
        return std::nullopt;
    g.data2 = static_cast<std::uint16_t>(v);
    if (!detail::hexField(text, 15, 4, v))
        return std::nullopt;
    g.data3 = static_cast<std::uint16_t>(v);
    constexpr std::size_t at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < 8; ++i) {
        if (!detail::hexField(text, at[i], 2, v))
            return std::nullopt;
        g.data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}

// A GUID from a literal, checked while compiling.
consteval Guid makeGuid(std::string_view text) {
    auto g = parseGuid(text);
    if (!g)
        throw "malformed GUID literal";
    return *g;
}

// The braced upper-case form, which feature tests search by substring.
std::string toString(const Guid& guid);

inline constexpr Guid kNullGuid{};

} // namespace velloran::com
