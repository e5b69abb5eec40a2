#pragma once
// Value-to-pixel mappings of a chart. Values first become 32-bit logical units (truncated,
// with a factor that keeps enough resolution), then device pixels of the grid. The logical
// step fixes where markers and pick boxes land; lines are drawn from the same numbers.

#include "chart/view/geometry/PixelRect.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace trace_mapping {
// Logical coordinates stay well inside 32 bits, so that a far point outside the scale still
// maps to a valid position beyond the clip instead of overflowing.
inline constexpr double kLogicalLimit = 1.0e9;

// Whether v is neither infinite nor a NaN, from its bits: the same answer as std::isfinite
// without a floating-point step.
inline bool IsFinite(double v) {
    return (std::bit_cast<unsigned long long>(v) & 0x7ff0000000000000ULL) != 0x7ff0000000000000ULL;
}

inline std::optional<long long> Truncate(double v) {
    if (!IsFinite(v))
        return std::nullopt;
    v = std::clamp(v, -kLogicalLimit, kLogicalLimit);
    return static_cast<long long>(v);
}

// One axis from logical units to whole device pixels: origin + l * span / extent rounded to
// the nearest pixel, halves away from zero, worked in integers. That is the pixel the double
// of DeviceX or DeviceY rounds to: its error stays far below the 1 / (2 extent) by which the
// exact quotient misses any half it does not equal (and a half itself is exact) while
// 2 |l span| + |origin| extent stays below 2^52, as it does for logical units within
// kLogicalLimit and pixel spans and origins below a million. A trace maps every point
// through this: integer steps there cost a fraction of the floating-point ones, which run
// much slower still on processors that pay for the vector state other code left behind.
class PixelAxis {
public:
    PixelAxis(int origin, long long span, long long extent)
        : originTimesExtent(origin * extent), span(span), extent(extent) {}
    int Pixel(long long l) const {
        const long long twice = 2 * (originTimesExtent + l * span);
        // Division truncates toward zero: half an extent more in magnitude rounds halves away.
        return static_cast<int>((twice >= 0 ? twice + extent : twice - extent) / (2 * extent));
    }

private:
    long long originTimesExtent, span, extent;
};
} // namespace trace_mapping

struct AxisRange {
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    bool logX = false, logY = false;
};

// Rectangular formats: X0..X1 and Y0..Y1 (log10 on a logarithmic axis) over the grid.
class CRectMapping {
public:
    // factorIn is the chart's x factor from the last drawing; the new one is returned by
    // XFactor() (the chart keeps it).
    CRectMapping(const AxisRange& range, const PixelRect& grid, double factorIn = 1.0);

    double X0() const { return x0; }
    double X1() const { return x1; }
    double Y0() const { return y0; }
    double Y1() const { return y1; }
    double XFactor() const { return xf; }
    double YFactor() const { return yf; }
    // Logical extents of the window (each at least 1).
    long long ExtentX() const { return extX; }
    long long ExtentY() const { return extY; }

    // Axis-space value (log10 already taken on a log axis) to logical units, truncated and
    // held within a range that keeps device arithmetic in 32 bits; nullopt for a value that
    // is not finite.
    // Inline: a trace maps each of its points through these.
    std::optional<long long> LogicalX(double axisX) const {
        return trace_mapping::Truncate((axisX - x0) * xf);
    }
    std::optional<long long> LogicalY(double axisY) const {
        return trace_mapping::Truncate((axisY - y0) * yf);
    }
    // Logical units to device pixels (fractions kept for drawing).
    double DeviceX(long long lx) const {
        return grid.left + static_cast<double>(lx) * grid.Width() / static_cast<double>(extX);
    }
    double DeviceY(long long ly) const {
        return grid.bottom - static_cast<double>(ly) * grid.Height() / static_cast<double>(extY);
    }
    // The whole pixels DeviceX and DeviceY round to.
    int PixelX(long long lx) const { return pixelX.Pixel(lx); }
    int PixelY(long long ly) const { return pixelY.Pixel(ly); }
    // A point on the axes in logical units, its y held within the y axis (a trace is drawn
    // at the grid's edge where it leaves it); false for a point that is not finite or does
    // not map.
    bool ToLogical(double axisX, double axisY, long long& lx, long long& ly) const {
        if (!trace_mapping::IsFinite(axisX) || !trace_mapping::IsFinite(axisY))
            return false;
        const auto x = LogicalX(axisX);
        const auto y = LogicalY(std::clamp(axisY, yLo, yHi));
        if (!x || !y)
            return false;
        lx = *x;
        ly = *y;
        return true;
    }
    // Device pixels of one logical unit along x.
    double PixelsPerLogicalX() const;
    // A value on the axis (log10 taken here when the axis is logarithmic).
    double AxisX(double value) const;
    double AxisY(double value) const;

private:
    PixelRect grid;
    double x0, x1, y0, y1;
    double yLo, yHi; // y0 and y1 in order
    bool logX, logY;
    double xf = 1.0, yf = 1.0;
    long long extX = 1, extY = 1;
    trace_mapping::PixelAxis pixelX{0, 1, 1}, pixelY{0, 1, 1};
};

// Polar and Smith formats: s = x maximum, t = y maximum, the radius the smaller integer half
// of the grid, the origin the grid's centre.
class CCircleMapping {
public:
    CCircleMapping(double s, double t, const PixelRect& grid, double factorIn = 1.0);

    double Factor() const { return f; }
    int Radius() const { return r; }
    int CentreX() const { return cx; }
    int CentreY() const { return cy; }
    double S() const { return s; }
    // Inline, as the rectangular mapping's: a trace maps each of its points through these.
    std::optional<long long> Logical(double v) const { return trace_mapping::Truncate(v * f); }
    double DeviceX(long long lx) const {
        return cx + static_cast<double>(lx) * r / static_cast<double>(extX);
    }
    double DeviceY(long long ly) const {
        return cy - static_cast<double>(ly) * r / static_cast<double>(extY);
    }
    // A value pair in logical units, each value held within -|s| ... |s| first; false for a
    // pair that is not finite.
    bool ToLogical(double x, double y, long long& lx, long long& ly) const {
        using trace_mapping::IsFinite;
        using trace_mapping::kLogicalLimit;
        if (!IsFinite(x) || !IsFinite(y))
            return false;
        const double vx = std::clamp(x, -lim, lim) * f;
        const double vy = std::clamp(y, -lim, lim) * f;
        // Within the logical limit already when |s| is (it is unless infinite).
        if (!bounded) {
            if (!IsFinite(vx) || !IsFinite(vy))
                return false;
            lx = static_cast<long long>(std::clamp(vx, -kLogicalLimit, kLogicalLimit));
            ly = static_cast<long long>(std::clamp(vy, -kLogicalLimit, kLogicalLimit));
            return true;
        }
        lx = static_cast<long long>(vx);
        ly = static_cast<long long>(vy);
        return true;
    }
    // The same pair in device pixels.
    bool ToDevice(double x, double y, double& dx, double& dy) const {
        long long lx = 0, ly = 0;
        if (!ToLogical(x, y, lx, ly))
            return false;
        dx = DeviceX(lx);
        dy = DeviceY(ly);
        return true;
    }
    // And in the whole pixels those round to.
    bool ToPixel(double x, double y, DevicePoint& d) const {
        long long lx = 0, ly = 0;
        if (!ToLogical(x, y, lx, ly))
            return false;
        d = {pixelX.Pixel(lx), pixelY.Pixel(ly)};
        return true;
    }

private:
    double s, t;
    double lim; // |s|
    double f = 1.0;
    bool bounded = false; // lim * f within kLogicalLimit
    int r = 0, cx = 0, cy = 0;
    long long extX = 1, extY = 1;
    trace_mapping::PixelAxis pixelX{0, 1, 1}, pixelY{0, 1, 1};
};

// The mouse conversions in device pixels of the grid, in axis space (the caller raises 10 to
// the result on a logarithmic axis).
double XPixelToValue(int p, const PixelRect& grid, double x0, double x1);
double YPixelToValue(int p, const PixelRect& grid, double y0, double y1);
// Truncated; a value that is not finite or maps outside 32 bits gives nullopt.
std::optional<int> XValueToPixel(double x, const PixelRect& grid, double x0, double x1);
std::optional<int> YValueToPixel(double y, const PixelRect& grid, double y0, double y1);
