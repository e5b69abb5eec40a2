#include "platform/text/Printf.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace velloran::text {

long long PrintfArg::AsSigned() const {
    switch (kind_) {
    case Kind::Signed:
        return i_;
    case Kind::Unsigned:
        return static_cast<long long>(u_);
    case Kind::Floating:
        return std::isfinite(d_) ? static_cast<long long>(d_) : 0;
    case Kind::Text:
        break;
    }
    return 0;
}

unsigned long long PrintfArg::AsUnsigned() const {
    return kind_ == Kind::Unsigned ? u_ : static_cast<unsigned long long>(AsSigned());
}

double PrintfArg::AsDouble() const {
    switch (kind_) {
    case Kind::Signed:
        return static_cast<double>(i_);
    case Kind::Unsigned:
        return static_cast<double>(u_);
    case Kind::Floating:
        return d_;
    case Kind::Text:
        break;
    }
    return 0;
}

namespace {

struct Directive {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    char conv = 0;
};

// Widens the exponent of a to_chars result to the runtime's three digits.
void WidenExponent(std::string& s, std::size_t from) {
    const std::size_t e = s.find_first_of("eE", from);
    if (e == std::string::npos || e + 2 > s.size())
        return;
    const std::size_t digits = e + 2; // after the sign
    const std::size_t count = s.size() - digits;
    if (count < 3)
        s.insert(digits, 3 - count, '0');
}

std::string FormatFloating(double v, const Directive& directive) {
    const bool upper = directive.conv == 'E' || directive.conv == 'G' || directive.conv == 'F';
    std::string body;
    const bool negative = std::signbit(v);
    if (!std::isfinite(v)) {
        body = std::isnan(v) ? "nan" : "inf";
        if (upper)
            for (char& c : body)
                c = static_cast<char>(c - 'a' + 'A');
        if (std::isnan(v)) {
            return body; // sign of a NaN carries no meaning
        }
    } else {
        const double a = std::fabs(v);
        int precision = directive.precision < 0 ? 6 : directive.precision;
        if (precision > 1000)
            precision = 1000;
        char buf[1400];
        std::to_chars_result r{};
        const char lower = static_cast<char>(directive.conv | 0x20);
        if (lower == 'f') {
            r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, precision);
            body.assign(buf, r.ptr);
            if (directive.alt && precision == 0)
                body += '.';
        } else if (lower == 'e') {
            r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision);
            body.assign(buf, r.ptr);
            if (directive.alt && precision == 0)
                body.insert(body.find('e'), ".");
            WidenExponent(body, 0);
        } else { // g
            if (precision == 0)
                precision = 1;
            if (!directive.alt) {
                r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::general, precision);
                body.assign(buf, r.ptr);
                WidenExponent(body, 0);
            } else {
                r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific,
                                  precision - 1);
                std::string sci(buf, r.ptr);
                const int x = std::atoi(sci.c_str() + sci.find('e') + 1);
                if (precision > x && x >= -4) {
                    r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed,
                                      precision - 1 - x);
                    body.assign(buf, r.ptr);
                    if (body.find('.') == std::string::npos)
                        body += '.';
                } else {
                    body = sci;
                    if (body.find('.') == std::string::npos)
                        body.insert(body.find('e'), ".");
                    WidenExponent(body, 0);
                }
            }
        }
        if (upper)
            for (char& c : body)
                if (c == 'e')
                    c = 'E';
    }
    std::string sign;
    if (negative)
        sign = "-";
    else if (directive.plus)
        sign = "+";
    else if (directive.space)
        sign = " ";
    const std::size_t len = sign.size() + body.size();
    if (directive.zero && !directive.left && std::isfinite(v) &&
        len < static_cast<std::size_t>(directive.width))
        body.insert(0, directive.width - len, '0');
    return sign + body;
}

std::string FormatInteger(const PrintfArg& arg, const Directive& directive) {
    std::string sign, prefix, digits;
    char buf[72];
    const char c = directive.conv;
    if (c == 'd' || c == 'i') {
        const long long v = arg.AsSigned();
        const unsigned long long m =
            v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        digits.assign(buf, std::to_chars(buf, buf + sizeof buf, m).ptr);
        if (v < 0)
            sign = "-";
        else if (directive.plus)
            sign = "+";
        else if (directive.space)
            sign = " ";
    } else {
        const unsigned long long v = arg.AsUnsigned();
        const int base = (c == 'x' || c == 'X') ? 16 : (c == 'o' ? 8 : 10);
        digits.assign(buf, std::to_chars(buf, buf + sizeof buf, v, base).ptr);
        if (c == 'X')
            for (char& d : digits)
                if (d >= 'a' && d <= 'f')
                    d = static_cast<char>(d - 'a' + 'A');
        if (directive.alt && v != 0 && base == 16)
            prefix = c == 'X' ? "0X" : "0x";
        if (directive.alt && base == 8 && digits[0] != '0')
            prefix = "0";
    }
    if (directive.precision >= 0) {
        if (directive.precision == 0 && digits == "0")
            digits.clear();
        if (digits.size() < static_cast<std::size_t>(directive.precision))
            digits.insert(0, directive.precision - digits.size(), '0');
    } else if (directive.zero && !directive.left) {
        const std::size_t len = sign.size() + prefix.size() + digits.size();
        if (len < static_cast<std::size_t>(directive.width))
            digits.insert(0, directive.width - len, '0');
    }
    return sign + prefix + digits;
}

} // namespace

std::string FormatPrintf(std::string_view f, std::span<const PrintfArg> args) {
    std::string out;
    out.reserve(f.size() + 16 * args.size());
    std::size_t next = 0;
    auto take = [&]() -> const PrintfArg& {
        if (next >= args.size())
            throw std::invalid_argument("Sprintf: too few arguments for the format");
        return args[next++];
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        if (++i >= f.size())
            break;
        if (f[i] == '%') {
            out += '%';
            continue;
        }
        Directive directive;
        for (; i < f.size(); ++i) {
            const char c = f[i];
            if (c == '-')
                directive.left = true;
            else if (c == '+')
                directive.plus = true;
            else if (c == ' ')
                directive.space = true;
            else if (c == '#')
                directive.alt = true;
            else if (c == '0')
                directive.zero = true;
            else
                break;
        }
        if (i < f.size() && f[i] == '*') {
            const long long w = take().AsSigned();
            if (w < 0) {
                directive.left = true;
                directive.width = static_cast<int>(-w);
            } else {
                directive.width = static_cast<int>(w);
            }
            ++i;
        } else {
            while (i < f.size() && f[i] >= '0' && f[i] <= '9')
                directive.width = directive.width * 10 + (f[i++] - '0');
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            directive.precision = 0;
            if (i < f.size() && f[i] == '*') {
                const long long p = take().AsSigned();
                directive.precision = p < 0 ? -1 : static_cast<int>(p);
                ++i;
            } else {
                while (i < f.size() && f[i] >= '0' && f[i] <= '9')
                    directive.precision = directive.precision * 10 + (f[i++] - '0');
            }
        }
        while (i < f.size()) { // length modifiers carry no meaning here
            const char c = f[i];
            if (c == 'h' || c == 'l' || c == 'L' || c == 'z' || c == 'j' || c == 't') {
                ++i;
            } else if (c == 'I' && f.substr(i, 3) == "I64") {
                i += 3;
            } else if (c == 'I' && f.substr(i, 3) == "I32") {
                i += 3;
            } else {
                break;
            }
        }
        if (i >= f.size())
            break;
        directive.conv = f[i];
        std::string field;
        switch (directive.conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            field = FormatInteger(take(), directive);
            break;
        case 'c':
            field.assign(1, static_cast<char>(take().AsSigned()));
            break;
        case 's': {
            std::string_view s = take().AsText();
            if (directive.precision >= 0 &&
                s.size() > static_cast<std::size_t>(directive.precision))
                s = s.substr(0, directive.precision);
            field.assign(s);
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
            field = FormatFloating(take().AsDouble(), directive);
            break;
        default: // unknown conversion: copied as it stands
            field.assign(1, directive.conv);
            break;
        }
        if (field.size() < static_cast<std::size_t>(directive.width)) {
            const std::size_t pad = directive.width - field.size();
            if (directive.left)
                field.append(pad, ' ');
            else
                field.insert(0, pad, ' ');
        }
        out += field;
    }
    return out;
}

void AppendExponent(std::string& out, double value, int precision) {
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
        return;
    }
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision);
    const char* end = r.ptr;
    const char* e = buf;
    while (e < end && *e != 'e')
        ++e;
    const char* digitsAt = e + 2; // after the 'e' and its sign
    out.append(static_cast<const char*>(buf), digitsAt);
    const auto digits = static_cast<std::size_t>(end - digitsAt);
    if (digits < 3)
        out.append(3 - digits, '0');
    out.append(digitsAt, end);
}

} // namespace velloran::text
