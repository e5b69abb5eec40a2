#include "platform/text/Numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace velloran::text {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Decimal exponent of the leading digit of a well-formed number, to tell overflow from
// underflow when from_chars reports a value out of range.
long DecimalMagnitude(std::string_view s) {
    long lead = 0;
    bool seenPoint = false, seenNonZero = false;
    long intDigits = 0, leadingFractionZeros = 0;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.') {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (!seenPoint) {
                if (seenNonZero || c != '0') {
                    seenNonZero = true;
                    ++intDigits;
                }
            } else if (!seenNonZero) {
                if (c == '0')
                    ++leadingFractionZeros;
                else
                    seenNonZero = true;
            }
        } else {
            break;
        }
    }
    lead = intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1);
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        long exponent = 0;
        std::from_chars(s.data() + i + 1 + (s.size() > i + 1 && s[i + 1] == '+'),
                        s.data() + s.size(), exponent);
        lead += exponent;
    }
    return lead;
}

} // namespace

double ParseDoublePrefix(std::string_view s, std::size_t* used) {
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) { // a second sign: no number
        if (used)
            *used = 0;
        return 0;
    }
    double value = 0;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    const auto r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) {
        if (used)
            *used = 0;
        return 0;
    }
    if (r.ec == std::errc::result_out_of_range)
        value = DecimalMagnitude(std::string_view(first, r.ptr - first)) > 0 ? HUGE_VAL : 0.0;
    if (used)
        *used = static_cast<std::size_t>(r.ptr - s.data());
    return negative ? -value : value;
}

int ParseIntPrefix(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

bool ParseDoubleExact(std::string_view s, double& value) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    if (s.empty())
        return false;
    std::size_t used = 0;
    const double v = ParseDoublePrefix(s, &used);
    if (used != s.size())
        return false;
    value = v;
    return true;
}

} // namespace velloran::text
