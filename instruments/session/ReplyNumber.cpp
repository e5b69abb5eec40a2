#include "instruments/session/ReplyNumber.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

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

std::optional<double> ReplyDouble(const char* reply) {
    if (!reply)
        return std::nullopt;
    bool negative = false;
    const char* p = skipToNumber(reply, negative);
    // Only digits and a point may start the number: "nan" and "inf" are no values.
    if (!((*p >= '0' && *p <= '9') || *p == '.'))
        return std::nullopt;
    double v = 0;
    const char* end = p + std::strlen(p);
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr == p || !std::isfinite(v))
        return std::nullopt;
    for (const char* q = r.ptr; q < end; ++q)
        if (!std::strchr(" \t\r\n", *q))
            return std::nullopt;
    return negative ? -v : v;
}

namespace {

std::string Quoted(const std::string& command) {
    return "\"" + command + "\"";
}

std::string Shown(const char* reply) {
    std::string text = reply ? reply : "";
    while (!text.empty() && std::strchr(" \t\r\n", text.back()))
        text.pop_back();
    if (text.size() > 40)
        text = text.substr(0, 40) + "...";
    return text;
}

std::string Number(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace

std::string RefusedReply(const std::string& command, const char* reply) {
    return "The analyzer answered " + Quoted(command) + " with \"" + Shown(reply) +
           "\", which is not a finite number.";
}

std::string OutOfRangeReply(const std::string& command, double value, double low, double high) {
    return "The analyzer answered " + Quoted(command) + " with " + Number(value) +
           ", outside its limits " + Number(low) + " to " + Number(high) + ".";
}
