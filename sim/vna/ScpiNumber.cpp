#include "sim/vna/ScpiNumber.h"

#include "platform/text/Strings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace velloran::sim {
namespace {

// Multipliers by their SCPI mnemonics; the longest fitting one is taken first.
struct Multiplier {
    const char* name;
    double factor;
};
constexpr Multiplier kMultipliers[] = {{"EX", 1e18}, {"PE", 1e15}, {"MA", 1e6},  {"T", 1e12},
                                       {"G", 1e9},   {"K", 1e3},   {"M", 1e-3},  {"U", 1e-6},
                                       {"N", 1e-9},  {"P", 1e-12}, {"F", 1e-15}, {"A", 1e-18}};

bool suffixFactor(const std::string& unit, Suffix suffix, double& factor) {
    const char* base = suffix == Suffix::Hertz ? "HZ" : suffix == Suffix::Second ? "S" : "DBM";
    const std::string b = base;
    if (unit.size() < b.size() || unit.compare(unit.size() - b.size(), b.size(), b) != 0)
        return false;
    const std::string prefix = unit.substr(0, unit.size() - b.size());
    factor = 1.0;
    if (prefix.empty())
        return true;
    if (suffix == Suffix::DecibelMilliwatt)
        return false;
    if (suffix == Suffix::Hertz && prefix == "M") {
        factor = 1e6;
        return true;
    }
    for (const Multiplier& m : kMultipliers)
        if (prefix == m.name) {
            factor = m.factor;
            return true;
        }
    return false;
}

} // namespace

NumberResult parseScpiNumber(std::string_view text, Suffix suffix, double& value) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v))
        return NumberResult::NotANumber;
    std::string_view rest(r.ptr, static_cast<std::size_t>(text.data() + text.size() - r.ptr));
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    double factor = 1.0;
    if (!rest.empty()) {
        for (char ch : rest)
            if (!std::isalpha(static_cast<unsigned char>(ch)))
                return NumberResult::NotANumber;
        if (suffix == Suffix::None || !suffixFactor(text::ToUpperAscii(rest), suffix, factor))
            return NumberResult::BadSuffix;
    }
    if (!std::isfinite(v * factor))
        return NumberResult::NotANumber;
    value = v * factor;
    return NumberResult::Ok;
}

} // namespace velloran::sim
