/*
 * Converts numbers to the text of mnemonic commands and reads integers back from replies. The two
 * functions keep no state and do not depend on each other.
 */
#include "instruments/mnemonic/MnemonicNumber.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

std::string FormatMnemonicNumber(double value) {
    char buf[64];
    // Infinities and NaN must leave here, as log10 below gives no digit count for them; their text
    // has no 'e' and is returned unchanged.
    if (!std::isfinite(value) || std::fabs(value) >= 1e12) {
        const auto r =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 11);
        std::string s(buf, r.ptr);
        // 1.00000000000e+20 -> 1E+20: no trailing zeros, upper-case exponent
        const auto e = s.find('e');
        if (e != std::string::npos) {
            std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
            if (mantissa.find('.') != std::string::npos) {
                while (mantissa.back() == '0')
                    mantissa.pop_back();
                if (mantissa.back() == '.')
                    mantissa.pop_back();
            }
            s = mantissa + "E" + exponent;
        }
        return s;
    }
    if (value == 0.0)
        return "0.";
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // For 1234.5 the magnitude is 3, giving 8 decimals: "1234.50000000", trimmed to "1234.5".
    const int decimals = std::clamp(11 - magnitude, 0, 40);
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    // Without a point the trailing zeros are part of the value, so this returns before the
    // trimming loop.
    if (s.find('.') == std::string::npos)
        return s + ".";
    while (s.back() == '0')
        s.pop_back();
    // A negative value too small for 40 decimals ends up as a signed zero.
    if (s == "-0.")
        return "0.";
    return s;
}

std::optional<int> MnemonicLeadingInteger(const char* reply) {
    if (!reply)
        return std::nullopt;
    const char* p = reply;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(p[2]))) {
        base = 16;
        p += 2;
    } else if (p[0] == '0' && p[1] >= '0' && p[1] <= '7') {
        // "017" gives 15; "08" is no octal and is read as decimal 8.
        base = 8;
        ++p;
    }
    // The magnitude alone: an unsigned parse takes no second sign, and the sign is applied
    // only after the magnitude is clamped, so no value can overflow.
    unsigned long long magnitude = 0;
    const char* end = p;
    while (*end)
        ++end;
    const auto r = std::from_chars(p, end, magnitude, base);
    if (r.ptr == p)
        return std::nullopt;
    // One above INT_MAX, the magnitude of INT_MIN: "-2147483648" comes out exact, while
    // "2147483648" is held at INT_MAX.
    constexpr unsigned long long kMaxMagnitude = static_cast<unsigned long long>(INT_MAX) + 1;
    if (r.ec == std::errc::result_out_of_range || magnitude >= kMaxMagnitude)
        return negative ? INT_MIN : INT_MAX;
    const int v = static_cast<int>(magnitude);
    return negative ? -v : v;
}
