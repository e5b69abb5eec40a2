#include "chart/view/geometry/TraceMapping.h"

#include "chart/view/geometry/AxisValues.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

const PixelRect kGrid{100, 50, 600, 350}; // 500 x 300

struct RectCase {
    const char* what;
    AxisRange range;
    double x, y;       // values
    double devX, devY; // where they must land: left + w (X - X0)/(X1 - X0), bottom - ...
    double xFactor;    // the factor bringing the x extent into 1e6 ... 1e7
};

TEST(TraceMapping, RectangularValuesLandWhereTheAxesPutThem) {
    const RectCase cases[] = {
        {"linear centre", {0, 10, 0, 100, false, false}, 5, 50, 350, 200, 1e5},
        {"linear corner", {0, 10, 0, 100, false, false}, 10, 100, 600, 50, 1e5},
        {"linear origin", {0, 10, 0, 100, false, false}, 0, 0, 100, 350, 1e5},
        {"negative y span", {0, 10, -50, 50, false, false}, 2.5, -25, 225, 275, 1e5},
        {"GHz span", {1e9, 3e9, 0, 1, false, false}, 2e9, 0.5, 350, 200, 1e-3},
        {"log x decades",
         {1e6, 1e9, 0, 1, true, false},
         std::pow(10.0, 7.5),
         1,
         100 + 500 * 0.5,
         50,
         1e6},
        {"log x decade line", {1e6, 1e9, 0, 1, true, false}, 1e8, 0, 100 + 500 * 2 / 3.0, 350, 1e6},
        {"log y", {0, 1, 1e-3, 1e3, false, true}, 0.5, 1, 350, 200, 1e6},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.what);
        CRectMapping m(c.range, kGrid);
        EXPECT_DOUBLE_EQ(m.XFactor(), c.xFactor);
        const double e = std::fabs(m.X1() - m.X0()) * m.XFactor();
        EXPECT_GE(e, 1e6);
        EXPECT_LE(e, 1e7);
        const auto lx = m.LogicalX(m.AxisX(c.x));
        const auto ly = m.LogicalY(m.AxisY(c.y));
        ASSERT_TRUE(lx && ly);
        // One logical unit is far below a pixel: the truncation moves nothing visibly.
        EXPECT_NEAR(m.DeviceX(*lx), c.devX, 1e-3);
        EXPECT_NEAR(m.DeviceY(*ly), c.devY, 1e-3);
    }
}

TEST(TraceMapping, OneLogicalUnitHasTheSameSizeInXAndY) {
    CRectMapping m({0, 10, -3, 7, false, false}, kGrid);
    const double perX = kGrid.Width() / static_cast<double>(m.ExtentX());
    const double perY = kGrid.Height() / static_cast<double>(m.ExtentY());
    EXPECT_NEAR(perX / perY, 1.0, 1e-6);
}

TEST(TraceMapping, PointsThatAreNotFiniteHaveNoLogicalPosition) {
    CRectMapping m({0, 10, 0, 100, false, false}, kGrid);
    EXPECT_FALSE(m.LogicalX(std::nan("")));
    EXPECT_FALSE(m.LogicalY(std::numeric_limits<double>::infinity()));
    // A huge finite value stays representable instead of overflowing.
    const auto far = m.LogicalX(1e300);
    ASSERT_TRUE(far);
    EXPECT_GT(m.DeviceX(*far), kGrid.right);
    EXPECT_LT(m.DeviceX(*far), 1e9);
}

struct CircleCase {
    const char* what;
    double s;
    double factor;
};

TEST(TraceMapping, CircleFactorKeepsTheRadiusBetween1000And10000Units) {
    const CircleCase cases[] = {
        {"unit chart", 1, 1000}, {"tiny zoom", 0.005, 1e6}, {"wide", 50, 100},
        {"huge", 20000, 0.1},    {"just below", 999, 10},
    };
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.what);
        CCircleMapping m(c.s, c.s, {0, 0, 400, 300});
        EXPECT_NEAR(m.Factor(), c.factor, c.factor * 1e-12);
        EXPECT_GE(c.s * m.Factor(), 1000 - 1e-9);
        EXPECT_LE(c.s * m.Factor(), 10000 + 1e-9);
    }
}

TEST(TraceMapping, PolarPointsScaleAboutTheGridCentre) {
    CCircleMapping m(1, 1, {0, 0, 400, 300});
    EXPECT_EQ(m.Radius(), 150);
    EXPECT_EQ(m.CentreX(), 200);
    EXPECT_EQ(m.CentreY(), 150);
    EXPECT_NEAR(m.DeviceX(*m.Logical(0.5)), 275, 1e-9);
    EXPECT_NEAR(m.DeviceY(*m.Logical(-0.5)), 225, 1e-9);
    EXPECT_NEAR(m.DeviceX(*m.Logical(-1)), 50, 1e-9);
    // An odd grid: integer halves.
    CCircleMapping odd(1, 1, {10, 10, 111, 61});
    EXPECT_EQ(odd.Radius(), 25);
    EXPECT_EQ(odd.CentreX(), 60);
    EXPECT_EQ(odd.CentreY(), 35);
}

struct PixelCase {
    int px, py;
    double x, y;
};

TEST(TraceMapping, PixelConversionsAreInverseOnWholePixels) {
    const PixelCase cases[] = {
        {100, 350, 0, 0}, {350, 200, 5, 50}, {600, 50, 10, 100}, {150, 320, 1, 10}};
    for (const PixelCase& c : cases) {
        EXPECT_DOUBLE_EQ(XPixelToValue(c.px, kGrid, 0, 10), c.x);
        EXPECT_DOUBLE_EQ(YPixelToValue(c.py, kGrid, 0, 100), c.y);
        EXPECT_EQ(XValueToPixel(c.x, kGrid, 0, 10), c.px);
        EXPECT_EQ(YValueToPixel(c.y, kGrid, 0, 100), c.py);
    }
    // Truncation, not rounding: 5.0099 is pixel 350, 4.999 is 349.
    EXPECT_EQ(XValueToPixel(5.0099, kGrid, 0, 10), 350);
    EXPECT_EQ(XValueToPixel(4.999, kGrid, 0, 10), 349);
    EXPECT_FALSE(XValueToPixel(std::nan(""), kGrid, 0, 10));
    EXPECT_FALSE(YValueToPixel(1e300, kGrid, 0, 100));
}

struct RoundingCase {
    int origin;
    long long span, extent, l;
    int pixel; // origin + l span / extent, to the nearest pixel, halves away from zero
};

TEST(TraceMapping, WholePixelsAreTheNearestHalvesAwayFromZero) {
    const RoundingCase cases[] = {
        {600, 310, 1000, 50, 616},  // 615.5
        {600, 310, 1000, -50, 585}, // 584.5
        {600, -310, 1000, 50, 585}, // a y axis: 584.5
        {-10, 310, 1000, 50, 6},    // 5.5
        {-10, 310, 1000, -50, -26}, // -25.5
        {0, 310, 1000, -50, -16},   // -15.5
        {100, 500, 3, 1, 267},      // 266.67
        {100, 500, 3, -1, -67},     // -66.67
        {5, 7, 2, -3, -6},          // -5.5
        {0, 1366, 1000000, 999, 1}, // 1.364634
        {0, 1, 1, 1000000000, 1000000000},
    };
    for (const RoundingCase& c : cases) {
        SCOPED_TRACE(c.pixel);
        EXPECT_EQ(trace_mapping::PixelAxis(c.origin, c.span, c.extent).Pixel(c.l), c.pixel);
    }
}

// The pixels a trace is drawn through are those its device coordinates round to, for every
// logical unit of a rectangular and a circle chart and far outside them.
TEST(TraceMapping, TracePixelsAreTheRoundedDeviceCoordinates) {
    const CRectMapping rect({1e9, 2e9, -50, 10, false, false}, {200, 80, 1100, 700});
    const CCircleMapping circle(1, 1, {200, 80, 1100, 700});
    const CCircleMapping odd(0.37, 2.9, {3, 7, 1366, 761});
    for (long long l = -30000; l <= 30000; ++l) {
        EXPECT_EQ(rect.PixelX(l * 37), RoundToPixel(rect.DeviceX(l * 37))) << l;
        EXPECT_EQ(rect.PixelY(l * 11), RoundToPixel(rect.DeviceY(l * 11))) << l;
        double dx = 0, dy = 0;
        DevicePoint d;
        const double v = static_cast<double>(l) / 10000;
        ASSERT_TRUE(circle.ToDevice(v, -v, dx, dy));
        ASSERT_TRUE(circle.ToPixel(v, -v, d));
        EXPECT_EQ(d.x, RoundToPixel(dx)) << l;
        EXPECT_EQ(d.y, RoundToPixel(dy)) << l;
        ASSERT_TRUE(odd.ToDevice(v, v / 3, dx, dy));
        ASSERT_TRUE(odd.ToPixel(v, v / 3, d));
        EXPECT_EQ(d.x, RoundToPixel(dx)) << l;
        EXPECT_EQ(d.y, RoundToPixel(dy)) << l;
    }
    const long long far = static_cast<long long>(trace_mapping::kLogicalLimit);
    EXPECT_EQ(rect.PixelX(far), RoundToPixel(rect.DeviceX(far)));
    EXPECT_EQ(rect.PixelY(-far), RoundToPixel(rect.DeviceY(-far)));
}

TEST(TraceMapping, TracePointsInLogicalUnits) {
    long long lx = 0, ly = 0;
    // Rectangular: y held within the y axis, x not; nothing for a value that is not finite.
    const CRectMapping rect({0, 10, 0, 100, false, false}, kGrid);
    ASSERT_TRUE(rect.ToLogical(20, 150, lx, ly));
    EXPECT_EQ(lx, *rect.LogicalX(20));
    EXPECT_EQ(ly, *rect.LogicalY(100));
    ASSERT_TRUE(rect.ToLogical(5, -7, lx, ly));
    EXPECT_EQ(ly, *rect.LogicalY(0));
    EXPECT_FALSE(rect.ToLogical(std::nan(""), 1, lx, ly));
    EXPECT_FALSE(rect.ToLogical(1, -std::numeric_limits<double>::infinity(), lx, ly));
    // Circle: each value held within -|s| ... |s|, 1000 units to the radius on a unit chart.
    const CCircleMapping unit(1, 1, kGrid);
    ASSERT_TRUE(unit.ToLogical(0.4567, -3, lx, ly));
    EXPECT_EQ(lx, 456);
    EXPECT_EQ(ly, -1000);
    EXPECT_FALSE(unit.ToLogical(std::numeric_limits<double>::infinity(), 0, lx, ly));
    EXPECT_FALSE(unit.ToLogical(0, std::nan(""), lx, ly));
    // An infinite scale holds nothing in; a value is still kept within the logical limit,
    // and one whose product with the factor overflows has no place.
    const CCircleMapping open(std::numeric_limits<double>::infinity(), 1, kGrid);
    ASSERT_TRUE(open.ToLogical(1e300, -2.5, lx, ly));
    EXPECT_EQ(lx, static_cast<long long>(trace_mapping::kLogicalLimit));
    EXPECT_EQ(ly, static_cast<long long>(-2.5 * open.Factor()));
    const CCircleMapping tenfold(std::numeric_limits<double>::infinity(), 1, kGrid, 10);
    EXPECT_FALSE(tenfold.ToLogical(std::numeric_limits<double>::max(), 0, lx, ly));
}

} // namespace
