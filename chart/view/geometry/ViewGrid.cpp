/*
 * Turns a chart count and a client rectangle into grid cells filled row by row from the top left,
 * and separately limits the height of a printed chart.
 */
#include "chart/view/geometry/ViewGrid.h"

#include <cmath>

bool IsPerfectSquare(int n) {
    if (n < 0)
        return false;
    // Squaring the rounded root back in integers decides: 9 gives 3 and 9 == 9, while 8 also gives
    // 3 but 9 != 8.
    const int r = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
    return r * r == n;
}

ViewGrid ComputeChartRects(int count, const PixelRect& client) {
    ViewGrid g;
    if (count <= 0)
        return g;
    if (IsPerfectSquare(count)) {
        g.columns = g.rows = static_cast<int>(std::lround(std::sqrt(static_cast<double>(count))));
    } else {
        g.columns = static_cast<int>(std::floor(std::sqrt(static_cast<double>(count)))) + 1;
        // Rounds up: 5 charts get 3 columns and (5 + 2) / 3 = 2 rows, with 2 charts in the last
        // row.
        g.rows = (count + g.columns - 1) / g.columns;
    }
    const double w = static_cast<double>(client.Width()) / g.columns;
    const double h = static_cast<double>(client.Height()) / g.rows;
    // Sizes round up while offsets truncate, so neighbours overlap slightly instead of leaving a
    // gap: a width of 100 in 3 columns starts cells at 0, 33 and 66, each 34 wide.
    const int cw = static_cast<int>(std::ceil(w));
    const int ch = static_cast<int>(std::ceil(h));
    for (int i = 0; i < count; ++i) {
        const int left = static_cast<int>((i % g.columns) * w + client.left);
        const int top = static_cast<int>((i / g.columns) * h + client.top);
        g.charts.push_back({left, top, left + cw, top + ch});
    }
    const int inLastRow = count - (g.rows - 1) * g.columns;
    if (g.rows >= 2 && inLastRow >= 1 && inLastRow < g.columns) {
        g.emptyCell = {static_cast<int>(inLastRow * w + client.left),
                       static_cast<int>((g.rows - 1) * h + client.top), client.right,
                       client.bottom};
    }
    return g;
}

PixelRect PrintedImageRect(int w, int h) {
    // Must come before the ratio, which divides by w.
    if (w <= 0)
        return {0, 0, 0, 0};
    if (static_cast<double>(h) / w > 0.618)
        h = static_cast<int>(w * 0.618);
    return {0, 0, w, h};
}
