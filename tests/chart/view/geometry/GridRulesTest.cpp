/*
 * Checks the arithmetic behind a chart's grid: division counts, line positions, decades, the zoom
 * box and the area in which a marker can be picked. Those rules are plain functions, tested by
 * tables with values on both sides of each threshold. The Smith chart tests read the list from
 * SmithGridLines partly by position, so they depend on its order: arcs or chords first and the
 * outer circle last.
 */
#include "chart/view/geometry/GridRules.h"

#include "chart/view/geometry/SmithGrid.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A count of 10, 5 or 2 is taken when that many label heights fit: with 14-pixel labels the limits
// are 140, 70 and 28. Below that, and for a label height of 0, the answer is 1.
TEST(GridRules, YDivisionsFollowHowManyTickLabelsTheColumnHolds) {
    struct Case {
        int height, label, divisions;
    } const cases[] = {{300, 14, 10}, {140, 14, 10}, {139, 14, 5}, {100, 14, 5},
                       {70, 14, 5},   {69, 14, 2},   {40, 14, 2},  {28, 14, 2},
                       {27, 14, 1},   {20, 14, 1},   {0, 14, 1},   {100, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(YDivisionCount(c.height, c.label), c.divisions) << c.height << "/" << c.label;
}

TEST(GridRules, LinearGridLinesUseIntegerTenths) {
    // Each line is computed from the whole span and then truncated, so errors do not add up: 95 *
    // 3 / 10 = 28, whereas three steps of 9 would give 27. The far edge is not in the list.
    const PixelRect g{0, 10, 95, 43};
    EXPECT_EQ(LinearGridX(g), (std::vector<int>{0, 9, 19, 28, 38, 47, 57, 66, 76, 85}));
    EXPECT_EQ(LinearGridY(g), (std::vector<int>{10, 13, 16, 19, 23, 26, 29, 33, 36, 39}));
}

// The ends are exponents and are truncated toward zero before widening: -2.5 becomes -2 and then
// -5, not -6. An end that is not finite gives the span 0 to -1, which a loop from first to last
// never enters.
TEST(GridRules, LogGridDecadesReachThreeBelowAndTwoAbove) {
    struct Case {
        double a0, a1;
        int first, last;
    } const cases[] = {{6, 9, 3, 11},    {-2.5, 1.5, -5, 3},    {0.3, 0.9, -3, 2},
                       {-0.5, 0, -3, 2}, {-INFINITY, 3, 0, -1}, {2, NAN, 0, -1}};
    for (const Case& c : cases) {
        const DecadeSpan d = LogGridDecades(c.a0, c.a1);
        EXPECT_EQ(d.first, c.first) << c.a0;
        EXPECT_EQ(d.last, c.last) << c.a1;
    }
}

// Two thresholds apply, and both sides must pass each. Under 7 pixels on either side the box
// shrinks to a point; from 7 it is kept, but the zoom is accepted from 20 x 20 on. Corners are
// sorted, so the drag direction does not matter.
TEST(GridRules, ZoomBoxCollapsesBelowSevenPixelsAndAppliesAbove19) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        PixelRect box;
        bool applied;
    } const cases[] = {
        {"30 x 15 kept but not applied", 10, 10, 40, 25, {10, 10, 40, 25}, false},
        {"100 x 60 applied", 10, 10, 110, 70, {10, 10, 110, 70}, true},
        {"dragged up and left", 110, 70, 10, 10, {10, 10, 110, 70}, true},
        {"6 wide collapses", 10, 10, 16, 50, {10, 10, 10, 10}, false},
        {"6 high collapses", 10, 10, 50, 16, {10, 10, 10, 10}, false},
        {"7 x 7 kept", 10, 10, 17, 17, {10, 10, 17, 17}, false},
        {"20 x 20 applied", 10, 10, 30, 30, {10, 10, 30, 30}, true},
        {"19 x 40 not applied", 10, 10, 29, 50, {10, 10, 29, 50}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelRect box = ZoomBox(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(ZoomSpanAccepted(box.Width(), box.Height()), c.applied);
    }
}

// The half width is a fortieth of the inner height, truncated: 600 gives 15, and 39 gives 0, which
// leaves a single point. An active marker's box lies above its point and an inactive one's below,
// so y = 215 hits just the inactive one.
TEST(GridRules, MarkerPickBoxSitsWhereTheGlyphIs) {
    struct Case {
        int innerHeight;
        bool active;
        PickBox box;
    } const cases[] = {
        {600, true, {85, 170, 115, 200}},
        {600, false, {85, 200, 115, 230}},
        {79, false, {99, 200, 101, 202}}, // 1.975 truncates to 1
        {39, true, {100, 200, 100, 200}},
    };
    for (const Case& c : cases) {
        const PickBox b = MarkerPickBox(100, 200, c.innerHeight, c.active);
        EXPECT_EQ(b.left, c.box.left);
        EXPECT_EQ(b.top, c.box.top);
        EXPECT_EQ(b.right, c.box.right);
        EXPECT_EQ(b.bottom, c.box.bottom);
    }
    EXPECT_TRUE(MarkerPickBox(100, 200, 600, true).Contains(100, 185));
    EXPECT_FALSE(MarkerPickBox(100, 200, 600, true).Contains(100, 215));
    EXPECT_TRUE(MarkerPickBox(100, 200, 600, false).Contains(100, 215));
}

// Distance from a circle's centre to the point (1, 0), the open circuit. It equals the radius
// exactly when the circle passes through that point.
double DistanceTo10(const SmithPrimitive& p) {
    return std::hypot(p.x1 - 1, p.y1);
}

TEST(SmithGrid, EveryCircleOfAZoomedChartPassesThroughTheOpenCircuitPoint) {
    for (double s : {0.01, 0.5, 1.0, 1.5, 4.0}) {
        SCOPED_TRACE(s);
        const auto lines = SmithGridLines(s);
        int circles = 0;
        for (const SmithPrimitive& p : lines) {
            // The unclipped outer circle is centred on the chart and has radius s, so it need not
            // pass through (1, 0) and is left out of the count.
            if (p.kind != SmithPrimitive::Circle || p.unclipped)
                continue;
            ++circles;
            EXPECT_NEAR(DistanceTo10(p), p.r, 1e-12);
        }
        EXPECT_EQ(circles, s <= 1 ? 13 : 12);
        // The horizontal axis and, last and unclipped, the outer circle of radius s.
        ASSERT_GE(lines.size(), 2u);
        const SmithPrimitive& axis = lines[lines.size() - 2];
        EXPECT_EQ(axis.kind, SmithPrimitive::Line);
        EXPECT_DOUBLE_EQ(axis.x1, -s);
        EXPECT_DOUBLE_EQ(axis.x2, s);
        EXPECT_TRUE(lines.back().unclipped);
        EXPECT_DOUBLE_EQ(lines.back().r, s);
    }
}

TEST(SmithGrid, UnitChartHoldsTheResistanceOneCircle) {
    // Constant resistance R: centre R / (1 + R), radius 1 / (1 + R); R = 1 is i = 4.
    const auto lines = SmithGridLines(1.0);
    // Entry 3 is i = 4, with centre and radius 1 / (1 + 1) = 0.5. Entry 7 is j = 1, where 0.9375 /
    // 0.5 = 1.875 is both the radius and the height of the centre, because the circle touches the
    // horizontal axis at (1, 0).
    EXPECT_DOUBLE_EQ(lines[3].x1, 0.5);
    EXPECT_DOUBLE_EQ(lines[3].r, 0.5);
    // Constant reactance X: centre (1, 1/X), radius 1/X; j = 1 gives R = (1 - 1/16) / 0.5.
    EXPECT_DOUBLE_EQ(lines[7].r, 1.875);
    EXPECT_DOUBLE_EQ(lines[7].y1, 1.875);
}

// At this zoom the arcs are so flat that straight lines replace them. Both ends of each must lie
// at distance s from the centre, or the lines would stop short of the outer circle or stick out of
// it.
TEST(SmithGrid, TinyScalesDrawChordsEndingOnTheOuterCircle) {
    const double s = 0.004;
    const auto lines = SmithGridLines(s);
    ASSERT_EQ(lines.size(), 7u + 8u + 1u);
    // The loop stops before the last entry, which is the outer circle and not a chord.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const SmithPrimitive& p = lines[i];
        ASSERT_EQ(p.kind, SmithPrimitive::Line);
        EXPECT_NEAR(std::hypot(p.x1, p.y1), s, 1e-15);
        EXPECT_NEAR(std::hypot(p.x2, p.y2), s, 1e-15);
    }
    EXPECT_TRUE(lines.back().unclipped);
}

} // namespace
