#include "instruments/trekmod/ScpiNumber.h"

#include "platform/text/Printf.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace velloran::trekmod {

std::string FormatExponent(double value) {
    return text::Sprintf("%.11e", value);
}

std::string FormatPlain(double value) {
    if (!std::isfinite(value))
        return text::Sprintf("%.12g", value);
    if (value == 0.0)
        return "0.";
    // Twelve significant digits, correctly rounded: d.ddddddddddde<exp>.
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 11);
    const std::string sci(buf, r.ptr);
    const auto e = sci.find('e');
    std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2); // 12 digits
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const std::string sign = value < 0 ? "-" : "";
    const auto trimmed = [](std::string s) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        return s;
    };
    if (exponent >= 12) {
        char exp[16];
        const auto x = std::to_chars(exp, exp + sizeof exp, exponent);
        std::string expText(exp, x.ptr);
        while (expText.size() < 3)
            expText.insert(expText.begin(), '0');
        return sign + digits.substr(0, 1) + "." + trimmed(digits.substr(1)) + "e+" + expText;
    }
    if (exponent >= 0) {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        return sign + digits.substr(0, whole) + "." + trimmed(digits.substr(whole));
    }
    return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') +
           trimmed(digits);
}

} // namespace velloran::trekmod
