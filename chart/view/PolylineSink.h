#pragma once
// The lines of a trace drawn through whole device pixels: one polyline per run of points that
// map, a point that does not ending the run. With a solid one-pixel pen the runs inside one
// pixel column are shortened, which leaves every drawn pixel as it was.
// A doubled sink draws the two-pixel look of a solid line with that one-pixel pen, the path
// and beside it each segment moved by one pixel across its main direction (up for a flatter
// one, left for a steeper one, as a two-pixel pen covers them): Qt fills a wide pen's outline,
// many times slower on a jagged trace. Into an image of its own it writes the pixels itself.

#include "chart/view/TwoPixelRaster.h"
#include "chart/view/geometry/AxisValues.h"
#include "chart/view/geometry/ColumnDecimator.h"

#include <QLine>
#include <QList>
#include <QPointF>
#include <QPolygon>
#include <optional>
#include <vector>

class QPainter;

class CPolylineSink {
public:
    // Deduplicated: only a point on the pixel of the one before is dropped (a path that
    // winds, as on a circle chart, seldom stays in one pixel column).
    enum class Lines { Plain, Deduplicated, Shortened, Doubled };
    CPolylineSink(QPainter& p, bool shorten)
        : CPolylineSink(p, shorten ? Lines::Shortened : Lines::Plain) {}
    CPolylineSink(QPainter& p, Lines lines);
    ~CPolylineSink() { Flush(); }
    CPolylineSink(const CPolylineSink&) = delete;
    CPolylineSink& operator=(const CPolylineSink&) = delete;

    // The next point of the run. Inline: a trace adds each of its points in a loop of its
    // own, the mapping inlined there too.
    void Add(DevicePoint d) {
        if (lines == Lines::Plain) {
            run.push_back(d);
            return;
        }
        // A point on the pixel of the one before adds nothing to a one-pixel line.
        if (last && *last == d)
            return;
        last = d;
        if (lines == Lines::Deduplicated)
            run.push_back(d);
        else
            columns.Add(d);
    }
    // A point in device pixels, on the whole pixel nearest it; none ends the run.
    void Add(const std::optional<QPointF>& point) {
        if (!point) {
            Flush();
            return;
        }
        Add(DevicePoint{static_cast<int>(RoundToPixel(point->x())),
                        static_cast<int>(RoundToPixel(point->y()))});
    }
    // Draws the run so far; the next point begins another.
    void Flush();

private:
    void DrawBeside();

    QPainter& painter;
    Lines lines;
    CColumnDecimator columns;
    std::optional<CTwoPixelRaster> raster;
    std::optional<DevicePoint> last;
    std::vector<DevicePoint> run;
    QPolygon points;
    QList<QLine> beside;
};
