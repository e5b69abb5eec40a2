#pragma once
// Value-to-pixel mappings of a chart. Values first become 32-bit logical units (truncated,
// with a factor that keeps enough resolution), then device pixels of the grid. The logical
// step fixes where markers and pick boxes land; lines are drawn from the same numbers.

#include "chart/view/geometry/PixelRect.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace trace_mapping {
// Logical coordinates stay well inside 32 bits, so that a far point outside the scale still
// maps to a valid position beyond the clip instead of overflowing.
inline constexpr double kLogicalLimit = 1.0e9;

inline std::optional<long long> Truncate(double v) {
    if (!std::isfinite(v))
        return std::nullopt;
    v = std::clamp(v, -kLogicalLimit, kLogicalLimit);
    return static_cast<long long>(v);
}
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
    // Device pixels of one logical unit along x.
    double PixelsPerLogicalX() const;
    // A value on the axis (log10 taken here when the axis is logarithmic).
    double AxisX(double value) const;
    double AxisY(double value) const;

private:
    PixelRect grid;
    double x0, x1, y0, y1;
    bool logX, logY;
    double xf = 1.0, yf = 1.0;
    long long extX = 1, extY = 1;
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
    std::optional<long long> Logical(double v) const;
    double DeviceX(long long lx) const;
    double DeviceY(long long ly) const;

private:
    double s, t;
    double f = 1.0;
    int r = 0, cx = 0, cy = 0;
    long long extX = 1, extY = 1;
};

// The mouse conversions in device pixels of the grid, in axis space (the caller raises 10 to
// the result on a logarithmic axis).
double XPixelToValue(int p, const PixelRect& grid, double x0, double x1);
double YPixelToValue(int p, const PixelRect& grid, double y0, double y1);
// Truncated; a value that is not finite or maps outside 32 bits gives nullopt.
std::optional<int> XValueToPixel(double x, const PixelRect& grid, double x0, double x1);
std::optional<int> YValueToPixel(double y, const PixelRect& grid, double y0, double y1);
