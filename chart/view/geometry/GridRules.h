#pragma once
// Counting rules of the chart's axes and grid lines.

#include "chart/view/geometry/PixelRect.h"

#include <vector>

// y divisions: 10 when the tick column holds 10 tick-label heights, 5 for 5 to 9, 2 for 2 to
// 4, else 1.
int YDivisionCount(int tickColumnHeight, int tickLabelHeight);

// The nine inner lines of a linear grid, device pixels: left + k * width / 10 for k = 0 to 9
// (the line at 10 is the frame), and likewise from the top.
std::vector<int> LinearGridX(const PixelRect& grid);
std::vector<int> LinearGridY(const PixelRect& grid);

// The decades a logarithmic grid draws for an axis from a0 to a1 (log10 values): (int)a0 - 3
// up to (int)a1 + 2, truncating toward zero; none (first above last) when a limit is not
// finite.
struct DecadeSpan {
    int first = 0;
    int last = 0;
};
DecadeSpan LogGridDecades(double a0, double a1);

// The box of a zoom drag in device pixels, ordered; a box narrower or lower than 7 pixels
// collapses to its start point.
PixelRect ZoomBox(int x0, int y0, int x1, int y1);
// A zoom is applied only when the box, turned back into pixels, spans more than 19 pixels in
// both directions.
bool ZoomSpanAccepted(int pixelWidth, int pixelHeight);

// Where a marker can be picked: f = 2.5 % of the inner height (truncated); x - f to x + f,
// and y - 2f to y for the active marker (its glyph sits above the point), y to y + 2f for
// the others. Bounds included.
struct PickBox {
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
int MarkerGlyphSize(int innerHeight);
PickBox MarkerPickBox(int x, int y, int innerHeight, bool activeMarker);
