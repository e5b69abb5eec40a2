/*
 * Converts axis limits between a chart's base units and the prefixed numbers on a page, and
 * decides whether a page may be left. LoadAxisPage goes one way and ToBaseUnits the other;
 * CheckAxisPage and ApplyPages both go through ToBaseUnits, so the limits checked are the limits
 * applied. The functions keep no state, and the caller has to pass the same base unit for a page
 * each time.
 */
#include "chart/scale/ui/ScalePageRules.h"

#include "model/format/PlotFormat.h"
#include "model/format/UnitPrefix.h"

#include <algorithm>

namespace scaleui {

std::vector<std::string> UnitChoices(const std::string& baseUnit) {
    if (baseUnit.empty())
        return {};
    if (baseUnit == "Hz")
        return {"Hz", "kHz", "MHz", "GHz"};
    std::vector<std::string> units;
    for (const char* prefix : {"p", "n", "u", "m", "", "k", "M", "G"})
        units.push_back(PrefixUnit(prefix, baseUnit));
    return units;
}

AxisPage LoadAxisPage(double minimum, double maximum, bool logarithmic,
                      const std::string& baseUnit) {
    AxisPage page;
    page.minimum = minimum;
    page.maximum = maximum;
    page.graphMode = logarithmic ? 1 : 0;
    if (baseUnit.empty())
        return page;
    const std::vector<std::string> choices = UnitChoices(baseUnit);
    // A prefix the lists do not offer (millihertz, say) falls back to the base unit.
    auto express = [&](double value, double& shown) {
        const std::string unit = ChooseUnitPrefix(value, baseUnit, shown);
        if (std::find(choices.begin(), choices.end(), unit) != choices.end())
            return unit;
        // ChooseUnitPrefix has already written the scaled number to shown, so falling back to the
        // base unit must put the unscaled value back too.
        shown = value;
        return baseUnit;
    };
    page.maximumUnit = express(maximum, page.maximum);
    page.minimumUnit = express(minimum, page.minimum);
    return page;
}

AxisLimits ToBaseUnits(const AxisPage& page, const std::string& baseUnit) {
    AxisLimits limits;
    limits.minimum = baseUnit.empty()
                         ? page.minimum
                         : ConvertUnit(page.minimum, page.minimumUnit, baseUnit, baseUnit);
    limits.maximum = baseUnit.empty()
                         ? page.maximum
                         : ConvertUnit(page.maximum, page.maximumUnit, baseUnit, baseUnit);
    // The comparison follows the conversion, so 1 MHz and 1 GHz are not equal though both fields
    // read 1. An equal pair of 5 and 5 becomes 4 and 6, counted in base units.
    if (limits.minimum == limits.maximum) {
        limits.minimum -= 1;
        limits.maximum += 1;
    }
    return limits;
}

std::optional<std::string> CheckAxisPage(const AxisPage& page, const std::string& baseUnit,
                                         Axis axis) {
    const AxisLimits limits = ToBaseUnits(page, baseUnit);
    const std::string name = axis == Axis::X ? "X" : "Y";
    if (limits.minimum > limits.maximum)
        return name + "Min >= " + name + "Max !  Please set scale again !";
    if (page.graphMode == 1 && page.minimum <= 0)
        return name + "Min is invalid !  Please set scale again !";
    return std::nullopt;
}

bool UsesHorizontalPageForY(int plotFormat) {
    return IsPolarOrSmithFormat(plotFormat);
}

SheetResult ApplyPages(const AxisPage& x, const std::string& xUnit, const AxisPage& y,
                       const std::string& yUnit, int plotFormat) {
    // Polar and Smith formats take both ranges from the horizontal page, converted with its unit,
    // so the vertical page's numbers are not used. The logarithmic flags still come from each
    // page.
    const bool fromX = UsesHorizontalPageForY(plotFormat);
    const AxisLimits xs = ToBaseUnits(x, xUnit);
    const AxisLimits ys = fromX ? ToBaseUnits(x, xUnit) : ToBaseUnits(y, yUnit);
    SheetResult result;
    result.scale.SetXRange(xs.minimum, xs.maximum);
    result.scale.SetYRange(ys.minimum, ys.maximum);
    result.logX = x.graphMode == 1;
    result.logY = y.graphMode == 1;
    return result;
}

} // namespace scaleui
