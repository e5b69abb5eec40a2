/*
 * Divides a chart's rectangle into strips and columns with integer arithmetic. Measured text
 * heights fix the title strips first, the height left below them goes to the side columns, and
 * those leave the plot area its width. The order of the steps matters: each part is placed against
 * the edges of earlier ones, and the titles get their final sides only once the grid is known.
 */
#include "chart/view/geometry/ChartLayout.h"

#include <algorithm>

namespace {

// Fractions of the inner width are truncated to whole pixels.
int Percent(int width, int percent) {
    return width * percent / 100;
}

int LineHeight(const ITextMetrics& metrics, const char* key, const std::string& text) {
    // A blank title still takes a line, as the measured rectangle of an empty text does.
    return metrics.Measure(key, text.empty() ? std::string_view(" ") : std::string_view(text))
        .height;
}

} // namespace

ChartLayout ComputeChartLayout(const PixelRect& rect, const std::string& title,
                               const std::string& subtitle, const ChartColumnNeeds& needs,
                               const ITextMetrics& metrics) {
    ChartLayout l;
    l.chart = rect;
    const PixelRect in{rect.left + ChartLayout::kInset, rect.top + ChartLayout::kInset,
                       rect.right - ChartLayout::kInset, rect.bottom - ChartLayout::kInset};
    // With 40 pixels or less either way nothing is left between the insets, and the parts keep
    // their zero rectangles.
    if (in.Width() < 1 || in.Height() < 1) {
        l.inner = PixelRect::Hidden();
        return l;
    }
    l.inner = in;
    const int W = in.Width();
    const int H = in.Height();

    const int h1 = LineHeight(metrics, "TitleFont", title);
    const int h2 = LineHeight(metrics, "SubtitleFont", subtitle);
    l.title = {0, H - h1, W, H};
    l.subtitle = {0, H - h1 - h2, W, H - h1};
    const int hs = std::max(0, H - h1 - h2);

    int nameWidth = std::min(needs.traceNameWide, Percent(W, ChartLayout::kNamePercent));
    // At W = 300 the cap is 36, so a column wanting 70 wide and 40 narrow falls back to the colour
    // square.
    if (nameWidth < needs.traceNameNarrow)
        nameWidth = needs.colourSquare;
    l.traceNames = {0, 0, nameWidth, hs};

    const int readoutWidth = std::min(needs.readout, Percent(W, 25));
    l.readouts = {W - readoutWidth, 0, W, hs};

    l.plotArea = {nameWidth, 0, std::max(nameWidth, W - readoutWidth), hs};
    const TextSize tick = metrics.Measure("GridFont", kTickLabelSample);
    l.tickLabel = tick;
    const int pw = metrics.Measure("GridFont", kTopLeftSample).width;
    // The 15 percent cap binds the sample only; a wider y label overrides it.
    const int tw = std::max(std::min(tick.width, Percent(W, 15)), needs.yLabel);
    const int th = tick.height;
    const int left = l.plotArea.x1;
    const int right = l.plotArea.x2;
    const int tickRight = std::min(right, left + tw);
    l.yTicks = {left, th, tickRight, hs - th};
    l.xLabels = {tickRight, 0, right, th};
    if (tickRight + pw <= right) {
        l.topLeft = {tickRight, hs - th, tickRight + pw, hs};
        l.topRight = {tickRight + pw, hs - th, right, hs};
    } else {
        // The sample does not fit beside the tick column, so the left label takes the whole strip
        // and the right one gets zero width.
        l.topLeft = {tickRight, hs - th, right, hs};
        l.topRight = {right, hs - th, right, hs};
    }
    l.grid = {tickRight, th, right, hs - th};

    const int limitWidth = std::min(needs.limitIndicator, l.plotArea.Width());
    l.limitIndicators = {l.grid.x2 - limitWidth, l.grid.y1, l.grid.x2, l.grid.y2};

    l.title.x1 = l.subtitle.x1 = l.grid.x1;
    l.title.x2 = l.subtitle.x2 = l.grid.x2;
    return l;
}
