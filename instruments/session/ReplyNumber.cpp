#include "instruments/session/ReplyNumber.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

const char* skipToNumber(const char* p, bool& negative) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    return p;
}

} // namespace

std::optional<double> ReplyLeadingDouble(const char* reply) {
    if (!reply)
        return std::nullopt;
    bool negative = false;
    const char* p = skipToNumber(reply, negative);
    double v = 0;
    const auto r = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr == p)
        return std::nullopt;
    return negative ? -v : v;
}

std::optional<int> ReplyLeadingInteger(const char* reply) {
    if (!reply)
        return std::nullopt;
    bool negative = false;
    const char* p = skipToNumber(reply, negative);
    long long v = 0;
    const auto r = std::from_chars(p, p + std::strlen(p), v);
    if (r.ec == std::errc::result_out_of_range)
        return negative ? INT_MIN : INT_MAX;
    if (r.ec != std::errc() || r.ptr == p)
        return std::nullopt;
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}
