/*
 * Sets up the scale factors and extents that carry values through logical units to pixels, and
 * converts between mouse pixels and axis values. Each constructor first settles its factor, then
 * derives the extents from it, and last builds the integer pixel axes from those extents. The
 * per-point methods rely on these results and never change them.
 */
#include "chart/view/geometry/TraceMapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using trace_mapping::kLogicalLimit;

// The result is used as a divisor, so it is held at 1 or more even for a span that is zero or not
// finite.
long long ExtentOf(double v) {
    if (!std::isfinite(v))
        return 1;
    return std::max<long long>(
        1, static_cast<long long>(std::clamp(v, -kLogicalLimit, kLogicalLimit)));
}

double Log(double v, bool on) {
    return on ? std::log10(v) : v;
}

} // namespace

CRectMapping::CRectMapping(const AxisRange& range, const PixelRect& g, double factorIn)
    : grid(g), x0(Log(range.xMin, range.logX)), x1(Log(range.xMax, range.logX)),
      y0(Log(range.yMin, range.logY)), y1(Log(range.yMax, range.logY)), yLo(std::min(y0, y1)),
      yHi(std::max(y0, y1)), logX(range.logX), logY(range.logY), xf(factorIn) {
    // A zero span would never reach 1e6, and the scaling loop below would not end.
    double e = std::fabs(x1 - x0);
    if (e == 0 || !std::isfinite(e))
        e = 1;
    if (!(xf > 0) || !std::isfinite(xf))
        xf = 1;
    // A span of 5 with factor 1 ends at 1e6, or 5e6 logical units. A factor that already lands
    // between 1e6 and 1e7 is kept as it is.
    while (e * xf < 1e6)
        xf *= 10;
    while (e * xf > 1e7)
        xf /= 10;
    const double ey = std::fabs(y1 - y0);
    const double gw = std::max(1, grid.Width());
    const double gh = std::max(1, grid.Height());
    // Makes a logical unit cover the same number of pixels along both axes, before truncation of
    // the extents. Spans of 10 and 2 on a 400 by 200 grid give yf = 2.5 * xf.
    yf = (ey > 0 && std::isfinite(ey)) ? e / ey * (gh / gw) * xf : xf;
    extX = ExtentOf((x1 - x0) * xf);
    extY = ExtentOf((y1 - y0) * yf);
    pixelX = {grid.left, grid.Width(), extX};
    // The span is negative because device y grows downward while values grow upward.
    pixelY = {grid.bottom, -static_cast<long long>(grid.Height()), extY};
}

double CRectMapping::PixelsPerLogicalX() const {
    return static_cast<double>(grid.Width()) / static_cast<double>(extX);
}

double CRectMapping::AxisX(double value) const {
    return Log(value, logX);
}
double CRectMapping::AxisY(double value) const {
    return Log(value, logY);
}

CCircleMapping::CCircleMapping(double sIn, double tIn, const PixelRect& grid, double factorIn)
    : s(sIn), t(tIn), lim(std::fabs(sIn)), f(factorIn) {
    if (!(f > 0) || !std::isfinite(f))
        f = 1;
    const double as = std::fabs(s);
    // A zero s skips the loops, which could not bring it to 1000.
    if (as > 0 && std::isfinite(as)) {
        while (as * f < 1000)
            f *= 10;
        while (as * f > 10000)
            f /= 10;
    }
    extX = ExtentOf(s * f);
    extY = ExtentOf(t * f);
    r = std::min(grid.Width() / 2, grid.Height() / 2);
    cx = grid.left + grid.Width() / 2;
    cy = grid.top + grid.Height() / 2;
    bounded = lim * f <= kLogicalLimit;
    pixelX = {cx, r, extX};
    pixelY = {cy, -static_cast<long long>(r), extY};
}

double XPixelToValue(int p, const PixelRect& g, double x0, double x1) {
    return x0 + (x1 - x0) * (p - g.left) / static_cast<double>(g.right - g.left);
}

double YPixelToValue(int p, const PixelRect& g, double y0, double y1) {
    return y0 + (y1 - y0) * (g.bottom - p) / static_cast<double>(g.bottom - g.top);
}

namespace {
std::optional<int> ToPixel(double v) {
    // The range test must come before the cast, which is undefined for a value int cannot hold.
    // Equal axis limits divide by zero and end here as nullopt.
    if (!std::isfinite(v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}
} // namespace

std::optional<int> XValueToPixel(double x, const PixelRect& g, double x0, double x1) {
    return ToPixel((x - x0) / (x1 - x0) * (g.right - g.left) + g.left);
}

std::optional<int> YValueToPixel(double y, const PixelRect& g, double y0, double y1) {
    return ToPixel((y0 - y) / (y1 - y0) * (g.bottom - g.top) + g.bottom);
}
