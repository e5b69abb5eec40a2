/*
 * Builds the grid as a flat list of circles and lines, choosing one of three constructions by the
 * size of s. The helpers fill in the primitives, and the caller draws them in list order.
 */
#include "chart/view/geometry/SmithGrid.h"

#include <cmath>

namespace {
SmithPrimitive Circle(double cx, double cy, double r) {
    return {SmithPrimitive::Circle, cx, cy, 0, 0, r, false};
}
SmithPrimitive Line(double x1, double y1, double x2, double y2) {
    return {SmithPrimitive::Line, x1, y1, x2, y2, 0, false};
}
} // namespace

std::vector<SmithPrimitive> SmithGridLines(double s) {
    std::vector<SmithPrimitive> out;
    if (s < 0.01) {
        for (int i = 1; i <= 7; ++i) {
            const double x = (i / 4.0 - 1) * s;
            const double h = std::sqrt(std::fmax(0.0, s * s - x * x));
            out.push_back(Line(x, -h, x, h));
        }
        // j = 4 gives y = 0, the horizontal axis, which is why the separate axis line is left out
        // for this range.
        for (int j = 0; j <= 7; ++j) {
            const double y = (j / 4.0 - 1) * s;
            const double h = std::sqrt(std::fmax(0.0, s * s - y * y));
            out.push_back(Line(-h, y, h, y));
        }
    } else if (s <= 1) {
        for (int i = 1; i <= 7; ++i) {
            // Each circle passes through (1, 0) and meets the axis again at (i / 4 - 1) * s, so
            // the crossings are evenly spaced.
            const double r = (s + 1 - s * i / 4.0) / 2;
            out.push_back(Circle(1 - r, 0, r));
        }
        for (int j = 1; j <= 3; ++j) {
            // With s at most 1 and j at most 3 the numerator stays at 7/16 or more, so R is
            // positive.
            const double R = (1 - s * s * j * j / 16.0) / (s * j / 2.0);
            out.push_back(Circle(1, R, R));
            out.push_back(Circle(1, -R, R));
        }
    } else {
        for (int i = 1; i <= 3; ++i) {
            // These radii are fixed at 0.5, 1 and 1.5, whatever s is.
            const double e = i / 2.0;
            out.push_back(Circle(1 - e, 0, e));
            out.push_back(Circle(1 + e, 0, e));
        }
        out.push_back(Line(1, -s, 1, s));
        for (int i = 1; i <= 3; ++i) {
            const double e = i / 2.0;
            out.push_back(Circle(1, e, e));
            out.push_back(Circle(1, -e, e));
        }
    }
    if (s >= 0.01)
        out.push_back(Line(-s, 0, s, 0));
    SmithPrimitive outer = Circle(0, 0, s);
    outer.unclipped = true;
    out.push_back(outer);
    return out;
}
