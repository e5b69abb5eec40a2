/*
 * Converts and prints values whose units differ in an SI prefix, with plain functions that share
 * no state. ExtractUnitPrefix isolates the prefix text, GetUnitPrefixFactor turns it into a
 * number, and GetUnitConversionFactor divides two such numbers to give the factor ConvertUnit
 * applies. The two Format functions end that chain with two decimals, FormatWithAutoUnit after
 * ChooseUnitPrefix has picked the target unit.
 */
#include "model/format/UnitPrefix.h"

#include "platform/text/Printf.h"
#include "platform/text/Strings.h"

#include <cmath>

using velloran::text::Sprintf;
using velloran::text::Trim;

namespace {

double PrefixFactor(const std::string& prefix) {
    if (prefix == "G")
        return 1e9;
    if (prefix == "M")
        return 1e6;
    if (prefix == "k")
        return 1e3;
    if (prefix == "m")
        return 1e-3;
    if (prefix == "u")
        return 1e-6;
    if (prefix == "n")
        return 1e-9;
    if (prefix == "p")
        return 1e-12;
    return 0.0; // not a prefix
}

} // namespace

std::string PrefixUnit(const std::string& prefix, const std::string& baseUnit) {
    return prefix + baseUnit;
}

std::string ExtractUnitPrefix(const std::string& unit, const std::string& baseUnit) {
    const std::string_view u = Trim(unit);
    const std::string_view b = Trim(baseUnit);
    // Without a base the text itself is taken as the prefix, so "k" with an empty base counts as
    // 1e3.
    if (b.empty())
        return std::string(u);
    if (u.size() == b.size() || u.empty())
        return {};
    return std::string(u.substr(0, 1));
}

double GetUnitPrefixFactor(const std::string& unit, const std::string& baseUnit) {
    const double f = PrefixFactor(ExtractUnitPrefix(unit, baseUnit));
    // An unknown prefix counts as 1, so the result is never 0 and GetUnitConversionFactor can
    // divide by it.
    return f == 0.0 ? 1.0 : f;
}

std::string ChooseUnitPrefix(double value, const std::string& baseUnit, double& scaled) {
    const double a = std::fabs(value);
    struct Step {
        double limit;
        const char* prefix;
    };
    static constexpr Step kSteps[] = {{1e9, "G"},  {1e6, "M"},  {1e3, "k"}, {1.0, ""},
                                      {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}};
    // The first limit reached wins, hence the descending table: 2500 passes G and M, stops at k
    // and gives 2.5.
    for (const Step& s : kSteps) {
        if (a >= s.limit) {
            scaled = value / s.limit;
            return PrefixUnit(s.prefix, baseUnit);
        }
    }
    scaled = value / 1e-12;
    return PrefixUnit("p", baseUnit);
}

bool IsUnitNotSmaller(const std::string& a, const std::string& b, const std::string& baseUnit) {
    return GetUnitPrefixFactor(b, baseUnit) <= GetUnitPrefixFactor(a, baseUnit);
}

double GetUnitConversionFactor(const std::string& from, const std::string& to,
                               const std::string& baseUnit) {
    if (from == to)
        return 1.0;
    // kHz to MHz with base Hz gives 1e3 / 1e6 = 0.001.
    return GetUnitPrefixFactor(from, baseUnit) / GetUnitPrefixFactor(to, baseUnit);
}

double ConvertUnit(double value, const std::string& from, const std::string& to,
                   const std::string& baseUnit) {
    return value * GetUnitConversionFactor(from, to, baseUnit);
}

std::string FormatValueWithUnit(double value, const std::string& from, const std::string& to,
                                const std::string& baseUnit, bool withUnit) {
    const double v = ConvertUnit(value, from, to, baseUnit);
    if (withUnit)
        return Sprintf(to.size() > 1 ? "%0.2f %s" : "%0.2f%s", v, to);
    const std::string prefix = ExtractUnitPrefix(to, baseUnit);
    // Tests the raw factor, since GetUnitPrefixFactor would give 1 for a character that is no
    // prefix and let it be printed.
    if (PrefixFactor(prefix) != 0.0)
        return Sprintf("%0.2f%s", v, prefix);
    return Sprintf("%0.2f", v);
}

std::string FormatWithAutoUnit(double value, const std::string& unit, const std::string& baseUnit,
                               bool withUnit) {
    double scaled = 0;
    const std::string target = ChooseUnitPrefix(value, baseUnit, scaled);
    return FormatValueWithUnit(value, unit, target, baseUnit, withUnit);
}
