#include "solvers/FixedFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace {

std::string withoutBlanks(std::string_view line, std::size_t width) {
    std::string s;
    for (char c : line.substr(0, std::min(width, line.size())))
        if (c != ' ')
            s += c;
    return s;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string rightJustified(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace

std::optional<long long> readIntegerField(std::string_view line, std::size_t width) {
    const std::string s = withoutBlanks(line, width);
    if (s.empty())
        return 0;
    std::size_t pos = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (pos == s.size())
        return std::nullopt;
    for (std::size_t k = pos; k < s.size(); ++k)
        if (!isDigit(s[k]))
            return std::nullopt;
    long long value = 0;
    const char* first = s.data() + pos;
    const auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return s[0] == '-' ? -value : value;
}

std::optional<double> readRealField(std::string_view line, std::size_t width, int implied) {
    const std::string s = withoutBlanks(line, width);
    if (s.empty())
        return 0.0;
    std::size_t pos = 0;
    bool negative = false;
    if (s[pos] == '+' || s[pos] == '-')
        negative = s[pos++] == '-';
    std::string digits;
    bool point = false;
    long long fractionDigits = 0;
    for (; pos < s.size(); ++pos) {
        if (isDigit(s[pos])) {
            digits += s[pos];
            if (point)
                ++fractionDigits;
        } else if (s[pos] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty())
        return std::nullopt;
    long long exponent = 0;
    if (pos < s.size()) {
        const char c = s[pos];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
            ++pos;
        else if (c != '+' && c != '-')
            return std::nullopt;
        bool negativeExponent = false;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
            negativeExponent = s[pos++] == '-';
        if (pos == s.size())
            return std::nullopt;
        for (; pos < s.size(); ++pos) {
            if (!isDigit(s[pos]))
                return std::nullopt;
            if (exponent < 100000)
                exponent = exponent * 10 + (s[pos] - '0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    const long long scale = exponent - (point ? fractionDigits : implied);
    const std::string text = digits + "e" + std::to_string(scale);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

bool runsPastField(std::string_view line, std::size_t width, bool real) {
    if (width == 0 || line.size() <= width || line[width - 1] == ' ')
        return false;
    const char next = line[width];
    if (isDigit(next) || next == '.')
        return true;
    constexpr std::string_view exponentChars = "EeDd+-";
    return real && exponentChars.find(next) != std::string_view::npos;
}

std::string formatF15_7(double value) {
    constexpr std::size_t width = 15;
    if (std::isnan(value))
        return rightJustified("NaN", width);
    if (std::isinf(value))
        return rightJustified(value < 0 ? "-Infinity" : "Infinity", width);
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 7);
    const std::string text =
        ec == std::errc() ? std::string(buffer, end) : std::string(width + 1, '*');
    if (text.size() > width)
        return std::string(width, '*');
    return rightJustified(text, width);
}

std::string formatG15_6(double value) {
    constexpr std::size_t width = 15;
    if (std::isnan(value))
        return rightJustified("NaN", width);
    if (std::isinf(value))
        return rightJustified(value < 0 ? "-Infinity" : "Infinity", width);
    char buffer[64];
    int exponent = 0; // of the value rounded to 6 significant digits, as d.ddddd * 10^exponent
    std::string digits = "000000";
    if (value != 0.0) {
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                             std::chars_format::scientific, 5);
        const std::string text(buffer, end); // d.ddddde+xx
        digits = text.substr(0, 1) + text.substr(2, 5);
        exponent = std::atoi(text.c_str() + text.find('e') + 1);
        if (exponent >= -1 && exponent <= 5) {
            const auto [fend, fec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                                   std::chars_format::fixed, 5 - exponent);
            std::string text(buffer, fend);
            if (exponent == 5)
                text += '.'; // six integer digits keep their decimal point
            return rightJustified(text, 11) + "    ";
        }
    }
    const int e = value == 0.0 ? 0 : exponent + 1;
    const int magnitude = std::abs(e);
    std::string exponentText;
    if (magnitude <= 99)
        exponentText = std::string("E") + (e < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") +
                       std::to_string(magnitude);
    else
        exponentText = std::string(e < 0 ? "-" : "+") + std::to_string(magnitude);
    std::string text = std::string(value < 0 ? "-" : "") + "0." + digits + exponentText;
    if (text.size() > width)
        return std::string(width, '*');
    return rightJustified(text, width);
}
