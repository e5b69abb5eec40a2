/*
 * Checks how ComputeChartLayout divides a chart's rectangle into name, tick, readout, title and
 * grid areas. Fixed text sizes take the place of real fonts, so the expected pixels can be worked
 * out by hand. Needs packs the widths the columns ask for, and the tests pass them on with the
 * rectangle and the metrics. The inner rectangle is in device pixels with y running down, while
 * the areas count from its bottom-left corner with y running up; ToDevice converts between the
 * two.
 */
#include "chart/view/geometry/ChartLayout.h"

#include "tests/chart/view/geometry/FixedMetrics.h"

#include <gtest/gtest.h>

namespace {

// The y label width is not a parameter here; the test of the column caps sets it on the returned
// struct.
ChartColumnNeeds Needs(int wide, int narrow, int readout, int limit) {
    ChartColumnNeeds n;
    n.traceNameWide = wide;
    n.traceNameNarrow = narrow;
    n.readout = readout;
    n.limitIndicator = limit;
    return n;
}

// Inner 1000 x 600; titles 30 and 20 high; "DDDD.DD" 49 x 14; the top-left sample 224 wide.
TEST(ChartLayout, PinsEveryRectangleOfAWideChart) {
    CFixedMetrics m;
    const ChartLayout l =
        ComputeChartLayout({0, 0, 1040, 640}, "T", "S", Needs(200, 60, 300, 100), m);
    EXPECT_EQ(l.inner, (PixelRect{20, 20, 1020, 620}));
    EXPECT_EQ(l.traceNames, (InnerRect{0, 0, 120, 550}));  // 12 % of 1000
    EXPECT_EQ(l.readouts, (InnerRect{750, 0, 1000, 550})); // 25 % of 1000
    EXPECT_EQ(l.plotArea, (InnerRect{120, 0, 750, 550}));
    // The areas stack from the bottom: 14 pixels of x labels, the grid, 14 pixels of top strip up
    // to 550, then the subtitle to 570 and the title to 600. The tick column spans the same height
    // as the grid.
    EXPECT_EQ(l.yTicks, (InnerRect{120, 14, 169, 536}));
    EXPECT_EQ(l.xLabels, (InnerRect{169, 0, 750, 14}));
    EXPECT_EQ(l.topLeft, (InnerRect{169, 536, 393, 550}));
    EXPECT_EQ(l.topRight, (InnerRect{393, 536, 750, 550}));
    EXPECT_EQ(l.grid, (InnerRect{169, 14, 750, 536}));
    // The limit indicators take no column of their own: their 100 pixels overlap the right end of
    // the grid.
    EXPECT_EQ(l.limitIndicators, (InnerRect{650, 14, 750, 536}));
    EXPECT_EQ(l.title, (InnerRect{169, 570, 750, 600}));
    EXPECT_EQ(l.subtitle, (InnerRect{169, 550, 750, 570}));
    // Y is flipped at the inner bottom of 620: the grid's top 536 becomes 620 - 536 = 84 and its
    // bottom 14 becomes 606. X just gains the inner left of 20.
    EXPECT_EQ(l.ToDevice(l.grid), (PixelRect{189, 84, 770, 606}));
    EXPECT_EQ(l.tickLabel, (TextSize{49, 14}));
}

struct CapCase {
    const char* what;
    int wide, narrow, readout, tickChars, yLabel;
    int nameWidth, readoutWidth, tickWidth;
};

// With 1000 inner pixels the caps are 120 for names, 250 for readouts and 150 for ticks. A name
// column that ends up below the narrow width shrinks to the 10-pixel colour square: 500 is cut to
// 120, which is less than 130. A y label is not capped, so 170 stays 170.
TEST(ChartLayout, ColumnsAreCappedAtTheirShareOfTheInnerWidth) {
    const CapCase cases[] = {
        {"all within their caps", 100, 60, 200, 7, 0, 100, 200, 49},
        {"all above their caps", 500, 60, 900, 40, 0, 120, 250, 150},
        {"names narrower than the narrow width keep the colour square", 50, 60, 0, 7, 0, 10, 0, 49},
        {"a capped name column below the narrow width", 500, 130, 0, 7, 0, 10, 0, 49},
        {"y labels narrower than the sample leave it", 100, 60, 200, 7, 30, 100, 200, 49},
        {"y labels wider than the sample widen the column", 100, 60, 200, 7, 80, 100, 200, 80},
        {"y labels wider than the cap take their width", 500, 60, 900, 40, 170, 120, 250, 170},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFixedMetrics m;
        m.charWidth = 7;
        // "DDDD.DD" is 7 characters: scale the character width to the wanted tick width.
        m.charWidth = c.tickChars;
        ChartColumnNeeds needs = Needs(c.wide, c.narrow, c.readout, 0);
        needs.yLabel = c.yLabel;
        const ChartLayout l = ComputeChartLayout({0, 0, 1040, 640}, "T", "S", needs, m);
        EXPECT_EQ(l.traceNames.Width(), c.nameWidth);
        EXPECT_EQ(l.readouts.Width(), c.readoutWidth);
        EXPECT_EQ(l.yTicks.Width(), c.tickWidth);
        // The grid starts where the name and tick columns end, so a change in either width moves
        // it.
        EXPECT_EQ(l.grid.x1, c.nameWidth + c.tickWidth);
    }
}

TEST(ChartLayout, TopLeftStripTakesTheWholeWidthWhenTheSampleDoesNotFit) {
    CFixedMetrics m;
    // Inner 300 wide: plot area 0 to 225, tick column 45 (15 %), the 224-pixel sample overflows.
    const ChartLayout l = ComputeChartLayout({0, 0, 340, 300}, "", "", Needs(0, 0, 75, 0), m);
    // The sample would end at 45 + 224 = 269, beyond the plot area's 225. The left strip then
    // takes all 180 pixels and the right strip gets none.
    EXPECT_EQ(l.topLeft.x1, l.yTicks.x2);
    EXPECT_EQ(l.topLeft.x2, l.plotArea.x2);
    EXPECT_EQ(l.topRight.Width(), 0);
}

struct InsetCase {
    PixelRect rect;
    PixelRect inner;
};

// An inset of 20 on each side uses up 40 pixels, so a side of 40 leaves nothing and hides the
// inner rectangle even if the other side is long. At 41 x 41 one pixel remains.
TEST(ChartLayout, TwentyPixelInsetAndSmallChartsHaveNoInnerRectangle) {
    const InsetCase cases[] = {
        {{0, 0, 40, 40}, PixelRect::Hidden()},      {{0, 0, 40, 400}, PixelRect::Hidden()},
        {{0, 0, 400, 40}, PixelRect::Hidden()},     {{0, 0, 41, 41}, {20, 20, 21, 21}},
        {{100, 50, 300, 250}, {120, 70, 280, 230}}, {PixelRect::Hidden(), PixelRect::Hidden()},
    };
    CFixedMetrics m;
    for (const InsetCase& c : cases) {
        const ChartLayout l = ComputeChartLayout(c.rect, "T", "S", {}, m);
        EXPECT_EQ(l.inner, c.inner)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
        EXPECT_EQ(l.HasInner(), !c.inner.IsHidden());
    }
}

} // namespace
