#pragma once
// The rules of the "Scale" sheet's two pages, without a window: the unit choices, loading a
// page from a chart's limits, checking a page when it is left, and the scale the sheet
// applies on OK. Values on a page are in the page's prefixed units; the chart's are in the
// base unit of its axis ("Hz", "dB", ...).

#include "model/format/Scale.h"

#include <optional>
#include <string>
#include <vector>

namespace scaleui {

enum class Axis { X, Y };

struct AxisPage {
    double maximum = 0;
    std::string maximumUnit;
    double minimum = 0;
    std::string minimumUnit;
    int graphMode = 0; // 0 linear, 1 logarithmic
};

// The entries of both unit lists: "Hz" gives Hz, kHz, MHz, GHz; another unit the prefixes p,
// n, u, m, none, k, M, G; no unit none (the lists are then disabled).
std::vector<std::string> UnitChoices(const std::string& baseUnit);

// A page showing limits in base units, each with an automatically chosen prefix when the
// axis has a unit.
AxisPage LoadAxisPage(double minimum, double maximum, bool logarithmic,
                      const std::string& baseUnit);

// The page's limits in base units, an equal pair widened to (v - 1, v + 1).
struct AxisLimits {
    double minimum = 0;
    double maximum = 0;
};
AxisLimits ToBaseUnits(const AxisPage& page, const std::string& baseUnit);

// The message that keeps the page open when it is left, none when the page is fine.
std::optional<std::string> CheckAxisPage(const AxisPage& page, const std::string& baseUnit,
                                         Axis axis);

// The formats whose vertical page is replaced by the horizontal one (polar, Smith).
bool UsesHorizontalPageForY(int plotFormat);

struct SheetResult {
    CScale scale;
    bool logX = false;
    bool logY = false;
};
SheetResult ApplyPages(const AxisPage& x, const std::string& xUnit, const AxisPage& y,
                       const std::string& yUnit, int plotFormat);

} // namespace scaleui
