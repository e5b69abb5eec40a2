#include "sim/vna/OptionValue.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace velloran::sim {

double OptionNumber(const std::string& option, const std::string& text) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        throw std::invalid_argument(option + ": not a number: " + text);
    return v;
}

} // namespace velloran::sim
