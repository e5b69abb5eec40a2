/*
 * Parses option values strictly, so that a typing error stops with a message instead of being read
 * in part.
 */
#include "sim/vna/OptionValue.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace velloran::sim {

double OptionNumber(const std::string& option, const std::string& text) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end pointer must reach the end of the text, which refuses "5mm"; from_chars accepts
    // "inf" and "nan", so isfinite refuses those.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        throw std::invalid_argument(option + ": not a number: " + text);
    return v;
}

std::vector<double> OptionNumbers(const std::string& option, const std::string& text,
                                  std::size_t count) {
    std::vector<double> values;
    std::size_t begin = 0;
    while (true) {
        const auto comma = text.find(',', begin);
        // Without a further comma the length is still large enough for substr to take the rest. An
        // empty piece, as in "1,,2", makes OptionNumber throw.
        values.push_back(OptionNumber(option, text.substr(begin, comma - begin)));
        if (comma == std::string::npos)
            break;
        begin = comma + 1;
    }
    if (values.size() != count)
        throw std::invalid_argument(option + ": " + std::to_string(count) +
                                    " numbers separated by commas, not " + text);
    return values;
}

} // namespace velloran::sim
