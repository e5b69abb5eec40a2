#pragma once
// How the chart view shares its client area among n charts: a square grid for a square
// count, otherwise floor(sqrt(n)) + 1 columns and as many rows as needed; the part of the
// last row that no chart covers is the empty cell.

#include "chart/view/geometry/PixelRect.h"

#include <vector>

struct ViewGrid {
    int columns = 0;
    int rows = 0;
    std::vector<PixelRect> charts;
    PixelRect emptyCell = PixelRect::Hidden();
};

bool IsPerfectSquare(int n);
ViewGrid ComputeChartRects(int count, const PixelRect& client);

// Where a printed chart goes on a page of w x h pixels: the full width, at most 0.618 times
// the width high; empty when the width is not positive.
PixelRect PrintedImageRect(int pageWidth, int pageHeight);
