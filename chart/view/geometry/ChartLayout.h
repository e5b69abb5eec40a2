#pragma once
// Where the parts of one chart go inside the rectangle the view gives it: the inner
// rectangle 20 pixels in, the title strips, the trace-name, readout and limit-indicator
// columns, the plot area with its tick column, label strips and grid.

#include "chart/view/geometry/PixelRect.h"
#include "chart/view/geometry/TextMetrics.h"

#include <string>

// Widths the label columns ask for, measured by the label collections.
struct ChartColumnNeeds {
    int traceNameWide = 0;   // "DDDDDDDD" + 10 in the trace-name font
    int traceNameNarrow = 0; // "DDDD" + 10
    int colourSquare = 10;   // a name column too narrow for the narrow width keeps this much
    int readout = 0;         // "DDD:" + "DDD.DD DDD" + "DDD.DD DDD" in the readout font
    int limitIndicator = 0;  // ">" + "Tr 99: " + "Pass."
    int yLabel = 0;          // the widest y label in the grid font and a space; 0 without labels
};

struct ChartLayout {
    static constexpr int kInset = 20;
    // The trace-name column's most, in percent of the inner width.
    static constexpr int kNamePercent = 12;

    PixelRect chart;
    PixelRect inner = PixelRect::Hidden();
    // Inner coordinates (origin lower left, y up).
    InnerRect title, subtitle, traceNames, readouts, limitIndicators, plotArea, grid, xLabels,
        yTicks, topLeft, topRight;
    TextSize tickLabel; // "DDDD.DD" in the grid font

    int InnerWidth() const { return inner.IsHidden() ? 0 : inner.Width(); }
    int InnerHeight() const { return inner.IsHidden() ? 0 : inner.Height(); }
    bool HasInner() const { return !inner.IsHidden(); }
    // An inner rectangle turned into device pixels.
    PixelRect ToDevice(const InnerRect& r) const {
        return {inner.left + r.x1, inner.bottom - r.y2, inner.left + r.x2, inner.bottom - r.y1};
    }
};

// The sample texts the layout measures.
inline constexpr const char* kTickLabelSample = "DDDD.DD";
inline constexpr const char* kTopLeftSample = "Phase Unwrapped DDD.DD DDD / DIV";

// Lays a chart out in rect. Titles are measured in "TitleFont" and "SubtitleFont", the axis
// samples in "GridFont"; an empty text is measured as one line of its font's height. The y
// tick column is as wide as the widest y label when the "DDDD.DD" sample falls short of it:
// the labels stand right-aligned to the grid, and wider ones would run over the name column.
ChartLayout ComputeChartLayout(const PixelRect& rect, const std::string& title,
                               const std::string& subtitle, const ChartColumnNeeds& needs,
                               const ITextMetrics& metrics);
