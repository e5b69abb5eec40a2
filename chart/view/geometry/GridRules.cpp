/*
 * Works out in whole pixels how finely the axes are divided, where grid lines run, and how large a
 * zoom box or a marker's pick area is. The functions share no state; each result depends on the
 * arguments alone.
 */
#include "chart/view/geometry/GridRules.h"

#include <algorithm>
#include <cmath>

int YDivisionCount(int tickColumnHeight, int tickLabelHeight) {
    if (tickLabelHeight <= 0)
        return 1;
    // A 130-pixel column with 14-pixel labels fits 9, which gives 5 divisions.
    const int fits = tickColumnHeight / tickLabelHeight;
    if (fits >= 10)
        return 10;
    if (fits >= 5)
        return 5;
    if (fits >= 2)
        return 2;
    return 1;
}

std::vector<int> LinearGridX(const PixelRect& g) {
    std::vector<int> xs;
    // Multiplying before dividing spreads the remainder: a width of 105 gives offsets 0, 10, 21,
    // 31.
    for (int k = 0; k < 10; ++k)
        xs.push_back(g.left + k * g.Width() / 10);
    return xs;
}

std::vector<int> LinearGridY(const PixelRect& g) {
    std::vector<int> ys;
    for (int k = 0; k < 10; ++k)
        ys.push_back(g.top + k * g.Height() / 10);
    return ys;
}

DecadeSpan LogGridDecades(double a0, double a1) {
    // A zero or negative limit has no logarithm: such an axis gets no decade lines.
    if (!std::isfinite(a0) || !std::isfinite(a1))
        return {0, -1};
    // The clamp must precede the cast, because converting a double outside int's range is
    // undefined.
    auto toInt = [](double v) { return static_cast<int>(std::clamp(v, -400.0, 400.0)); };
    return {toInt(a0) - 3, toInt(a1) + 2};
}

PixelRect ZoomBox(int x0, int y0, int x1, int y1) {
    PixelRect box = PixelRect{x0, y0, x1, y1}.Normalized();
    if (box.Width() < 7 || box.Height() < 7)
        return {x0, y0, x0, y0};
    return box;
}

bool ZoomSpanAccepted(int pixelWidth, int pixelHeight) {
    return std::abs(pixelWidth) > 19 && std::abs(pixelHeight) > 19;
}

int MarkerGlyphSize(int innerHeight) {
    return innerHeight * 25 / 1000;
}

PickBox MarkerPickBox(int x, int y, int innerHeight, bool activeMarker) {
    const int f = MarkerGlyphSize(innerHeight);
    if (activeMarker)
        return {x - f, y - 2 * f, x + f, y};
    return {x - f, y, x + f, y + 2 * f};
}
