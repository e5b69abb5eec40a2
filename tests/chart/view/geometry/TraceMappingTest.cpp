#include "chart/view/geometry/TraceMapping.h"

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

} // namespace
