/*
 * Pins down how a client area is divided into chart cells, using tables of expected numbers.
 * ComputeChartRects turns a chart count and a rectangle into columns, rows, one rectangle per
 * chart and the leftover cell. IsPerfectSquare and PrintedImageRect are checked on their own, with
 * no grid involved.
 */
#include "chart/view/geometry/ViewGrid.h"

#include <gtest/gtest.h>

namespace {

const PixelRect kClient{0, 0, 1366, 768};

// The expected values follow columns = square root of n rounded up, rows = n / columns rounded up:
// 7 gives 3 columns and 3 rows, 10 gives 4 and 3.
TEST(ViewGrid, CountsGiveTheirColumnsAndRows) {
    struct Case {
        int n, columns, rows;
    } const cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 2, 2}, {4, 2, 2},  {5, 3, 2},  {6, 3, 2},
                       {7, 3, 3}, {8, 3, 3}, {9, 3, 3}, {10, 4, 3}, {11, 4, 3}, {12, 4, 3}};
    for (const Case& c : cases) {
        const ViewGrid g = ComputeChartRects(c.n, kClient);
        EXPECT_EQ(g.columns, c.columns) << c.n;
        EXPECT_EQ(g.rows, c.rows) << c.n;
        EXPECT_EQ(static_cast<int>(g.charts.size()), c.n);
    }
}

TEST(ViewGrid, EmptyCellIsTheUncoveredPartOfTheLastRow) {
    struct Case {
        int n;
        PixelRect empty;
    } const cases[] = {
        {1, PixelRect::Hidden()},   {2, PixelRect::Hidden()},   {3, {683, 384, 1366, 768}},
        {4, PixelRect::Hidden()},   {5, {910, 384, 1366, 768}}, {6, PixelRect::Hidden()},
        {7, {455, 512, 1366, 768}}, {8, {910, 512, 1366, 768}}, {10, {683, 512, 1366, 768}},
        {12, PixelRect::Hidden()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeChartRects(c.n, kClient).emptyCell, c.empty) << c.n;
}

// Truncated origins with rounded-up sizes let neighbours overlap by a pixel but never leave a gap:
// cell 4 ends at 455 + 456 = 911, while the next column starts at 910.
TEST(ViewGrid, CellsTruncateTheirOriginAndRoundUpTheirSize) {
    const ViewGrid g = ComputeChartRects(5, kClient); // w = 455.33, h = 384
    EXPECT_EQ(g.charts[0], (PixelRect{0, 0, 456, 384}));
    EXPECT_EQ(g.charts[2], (PixelRect{910, 0, 1366, 384}));
    EXPECT_EQ(g.charts[4], (PixelRect{455, 384, 911, 768}));
    const ViewGrid offset = ComputeChartRects(2, {10, 20, 110, 70});
    EXPECT_EQ(offset.charts[1], (PixelRect{60, 20, 110, 70}));
}

TEST(ViewGrid, PerfectSquares) {
    for (int n : {0, 1, 4, 9, 16, 144})
        EXPECT_TRUE(IsPerfectSquare(n)) << n;
    for (int n : {-4, 2, 3, 8, 10, 143})
        EXPECT_FALSE(IsPerfectSquare(n)) << n;
    EXPECT_TRUE(ComputeChartRects(0, kClient).charts.empty());
}

// A width of zero or less gives an all-zero rectangle, not a negative one.
TEST(ViewGrid, PrintedChartTakesThePageWidthAndAtMostTheGoldenHeight) {
    struct Case {
        int w, h;
        PixelRect target;
    } const cases[] = {{1000, 700, {0, 0, 1000, 618}}, {1000, 500, {0, 0, 1000, 500}},
                       {1000, 618, {0, 0, 1000, 618}}, {4960, 7016, {0, 0, 4960, 3065}},
                       {0, 500, {0, 0, 0, 0}},         {-5, 500, {0, 0, 0, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(PrintedImageRect(c.w, c.h), c.target) << c.w << " x " << c.h;
}

} // namespace
