#include "chart/view/PolylineSink.h"

#include <QPainter>
#include <cstdlib>

CPolylineSink::CPolylineSink(QPainter& p, Lines lines) : painter(p), lines(lines) {
    if (lines == Lines::Doubled)
        raster = CTwoPixelRaster::For(p, p.pen().color());
}

void CPolylineSink::Flush() {
    if (lines == Lines::Shortened || lines == Lines::Doubled)
        run = columns.Take();
    last.reset();
    if (run.size() == 1)
        run.push_back(run.front());
    if (!run.empty() && !(raster && raster->DrawPolyline(run))) {
        if (lines == Lines::Doubled) {
            DrawBeside();
        } else {
            points.resize(static_cast<qsizetype>(run.size()));
            for (std::size_t i = 0; i < run.size(); ++i)
                points[static_cast<qsizetype>(i)] = QPoint(run[i].x, run[i].y);
            painter.drawPolyline(points.constData(), static_cast<int>(points.size()));
        }
    }
    run.clear();
}

// Each segment and its twin as lines of their own: drawn as one polyline and separate twins,
// a row at a sharp corner of a steep zigzag kept a single pixel.
void CPolylineSink::DrawBeside() {
    beside.resize(static_cast<qsizetype>(2 * (run.size() - 1)));
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
        const DevicePoint a = run[i];
        const DevicePoint b = run[i + 1];
        const bool flat = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
        const int dx = flat ? 0 : -1;
        const int dy = flat ? -1 : 0;
        beside[static_cast<qsizetype>(2 * i)] = QLine(a.x, a.y, b.x, b.y);
        beside[static_cast<qsizetype>(2 * i + 1)] = QLine(a.x + dx, a.y + dy, b.x + dx, b.y + dy);
    }
    painter.drawLines(beside.constData(), static_cast<int>(beside.size()));
}
