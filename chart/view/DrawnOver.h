#pragma once
// Where a redraw of a chart's trace layer drew over the backdrop's copy, and into which image.
// The next redraw into that same image restores only those places from the backdrop instead
// of copying all of it: everything else there still holds the backdrop's pixels.

#include <QRect>
#include <QRegion>
#include <QtGlobal>

class QPainter;

class CDrawnOver {
public:
    // What of chart (device pixels) the painter's image needs copied from the backdrop: only
    // what the last redraw drew over when the painter paints that very image, untouched since
    // (the same data, neither replaced, copied, filled nor painted by another painter),
    // untransformed and unclipped into the same chart; all of chart otherwise. Other charts
    // may paint their own parts of it with the same painter.
    QRegion ToRestore(QPainter& p, const QRect& chart) const;
    // A redraw into p's image begins: nothing of it is drawn over yet.
    void Begin();
    // The redraw drew somewhere inside r.
    void Add(const QRect& r) { pending += r; }
    // It ends: what it drew over is what the next one restores.
    void End(QPainter& p, const QRect& chart);
    // The image may hold anything in the chart: the next redraw copies all of it.
    void Forget() { known = false; }

private:
    bool known = false;
    qint64 key = 0; // the image's cache key when the redraw ended
    QRect chart;
    QRegion over;
    QRegion pending;
};
