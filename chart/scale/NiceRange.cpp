#include "chart/scale/NiceRange.h"

#include "model/format/UnitPrefix.h"

#include <cmath>

namespace {

// 10^e, exact for the decades in use (a division keeps 0.01 and 0.1 correctly rounded).
double Decade(int e) {
    return e >= 0 ? std::pow(10.0, e) : 1.0 / std::pow(10.0, -e);
}

// m rounded half away from zero to a multiple of 10^t.
double RoundAt(double m, int t) {
    if (t >= 0)
        return std::round(m / Decade(t)) * Decade(t);
    const double k = std::pow(10.0, -t);
    return std::round(m * k) / k;
}

// The first of 0.01, 0.02, 0.05, 0.1, ... that is not smaller than span.
double StepFor(double span) {
    static constexpr double kMantissas[] = {1.0, 2.0, 5.0};
    for (int e = -2; e < 320; ++e) {
        for (double m : kMantissas) {
            const double s = e >= 0 ? m * Decade(e) : m / std::pow(10.0, -e);
            if (s >= span)
                return s;
        }
    }
    return span;
}

int StartDigit(double m) {
    if (m > 0.0)
        return static_cast<int>(std::trunc(std::log10(m)));
    if (m < 0.0)
        return static_cast<int>(std::trunc(std::log10(-m))) + 1;
    return 0;
}

} // namespace

void NiceRange(double& maximum, double& minimum) {
    if (!std::isfinite(maximum) || !std::isfinite(minimum))
        return;
    double scaledMax = 0.0;
    double scaledMin = 0.0;
    const std::string unitMax = ChooseUnitPrefix(maximum, "", scaledMax);
    const std::string unitMin = ChooseUnitPrefix(minimum, "", scaledMin);
    const std::string unit = IsUnitNotSmaller(unitMax, unitMin, "") ? unitMax : unitMin;
    const double lo = ConvertUnit(minimum, "", unit, "");
    const double hi = ConvertUnit(maximum, "", unit, "");

    if (!std::isfinite(hi - lo))
        return; // a span beyond the largest double has no step
    const double s = StepFor(hi - lo);
    const double m = (lo + hi) / 2.0;
    int t = StartDigit(m);
    double c = m == 0.0 ? 0.0 : RoundAt(m, t);
    double finer = RoundAt(m, t - 1);
    // The window always holds the range once the centre is m itself; floating rounding may
    // keep it a hair short, so the search stops well below any meaningful digit.
    const int lowest = t - 40;
    while (!(lo >= c - s / 2.0 && hi <= c + s / 2.0)) {
        if (--t < lowest) {
            c = m;
            break;
        }
        c = RoundAt(m, t);
        finer = RoundAt(m, t - 1);
    }
    double low = c - s / 2.0;
    double high = c + s / 2.0;
    if (low < 0.0 && lo > 0.0) {
        high -= low;
        low = 0.0;
    }
    if (s < 0.1) {
        low = finer - 0.05;
        high = finer + 0.05;
    }
    const double newMin = ConvertUnit(low, unit, "", "");
    const double newMax = ConvertUnit(high, unit, "", "");
    if (!std::isfinite(newMin) || !std::isfinite(newMax))
        return; // rounded outward past the largest double: the data range stays
    minimum = newMin;
    maximum = newMax;
}
