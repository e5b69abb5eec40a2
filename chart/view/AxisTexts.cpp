/*
 * Formats the axis limits, labels and steps of a chart from the scale of a display format. The
 * overloads taking a plot format number look up its long name; those taking a name use it as
 * given.
 */
#include "chart/view/AxisTexts.h"

#include "model/format/DisplayFormat.h"
#include "model/format/PlotFormat.h"
#include "model/format/UnitPrefix.h"

#include <algorithm>

AxisTexts BuildAxisTexts(int plotFormat, const CDisplayFormat& f, int n) {
    return BuildAxisTexts(PlotFormatLongNameW(plotFormat), f, n);
}

AxisTexts BuildAxisTexts(const std::wstring& formatName, const CDisplayFormat& f, int n) {
    AxisTexts t;
    const CScale& s = *f.GetScale();
    // Keeps the division by n below defined when no divisions are asked for.
    n = std::max(1, n);
    double scaled = 0;
    const std::string uMin = f.AutoScaleY(s.yMin, scaled);
    const std::string uMax = f.AutoScaleY(s.yMax, scaled);
    // Both limits are scaled on their own, then one unit is chosen for all labels so that they can
    // be compared directly.
    t.yUnit = IsUnitNotSmaller(uMax, uMin, f.GetYUnit()) ? uMax : uMin;
    // Gives n + 1 labels, both ends included: 0 to 10 with n = 5 gives 0, 2, 4, 6, 8, 10.
    for (int k = 0; k <= n; ++k) {
        if (f.IsLogY() && k != 0 && k != n)
            continue;
        t.yLabels.push_back(f.FormatYIn(s.yMin + (s.yMax - s.yMin) * k / n, t.yUnit, true));
    }
    t.xMin = f.FormatX(s.xMin, true);
    t.xMax = f.FormatX(s.xMax, true);
    if (!f.IsLogX())
        t.xStep = f.FormatX((s.xMax - s.xMin) / 10, true) + " /";
    t.topLeft = formatName;
    if (!f.IsLogY()) {
        const std::string step =
            "  " + f.FormatYIn((s.yMax - s.yMin) / 10, t.yUnit, true) + " / DIV";
        t.topLeft += std::wstring(step.begin(), step.end());
    }
    return t;
}

std::string CircleHeaderText(int plotFormat, const CDisplayFormat& f) {
    return PlotFormatLongName(plotFormat) + "  " + f.FormatY(f.GetScale()->yMax, true) + " / DIV";
}

std::wstring CircleHeaderText(const std::wstring& formatName, const CDisplayFormat& f) {
    const std::string step = "  " + f.FormatY(f.GetScale()->yMax, true) + " / DIV";
    return formatName + std::wstring(step.begin(), step.end());
}
