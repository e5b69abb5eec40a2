/*
 * Draws a set of curves over one shared frequency axis, with a dashed marker and a circle on each
 * curve that has a value there. SetCurves replaces the data and switches the marker off but leaves
 * the axis ranges alone until Autoscale or DefaultScale is called. Painting turns values into
 * pixels inside PlotArea, and the mouse handlers turn pixels back into a frequency through XAt, so
 * both directions depend on the same rectangle and ranges. The frequencies must ascend, since the
 * scaling and the marker lookup rely on it.
 */
#include "setup/line/sheet/ui/CurvePlot.h"

#include "setup/line/sheet/SampleLengthCalc.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

CurvePlot::CurvePlot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(360, 260);
    setAutoFillBackground(true);
}

void CurvePlot::SetCurves(std::vector<double> x, std::vector<Curve> curves) {
    x_ = std::move(x);
    curves_ = std::move(curves);
    markerOn_ = false;
    update();
}

void CurvePlot::Clear() {
    x_.clear();
    curves_.clear();
    markerOn_ = false;
    update();
}

void CurvePlot::DefaultScale() {
    x0_ = 1e8;
    x1_ = 2e10;
    y0_ = 0.0;
    y1_ = 10.0;
    update();
}

// Without points the ranges stay as they are. Otherwise x runs from the first to the last
// frequency, and y takes in only finite values.
void CurvePlot::Autoscale() {
    if (x_.empty()) {
        update();
        return;
    }
    x0_ = x_.front();
    x1_ = x_.back();
    double lo = INFINITY, hi = -INFINITY;
    for (const Curve& c : curves_) {
        for (double v : c.y) {
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    // If no curve has a finite value, lo and hi are still infinite and the old y range is kept.
    if (std::isfinite(lo) && std::isfinite(hi)) {
        y0_ = std::min(0.0, lo);
        // Zero stays in view and the top gets 5% of headroom: values from 2 to 4 give 0 to 4.2.
        // Curves that are zero throughout give 0 to 1, so the height is not zero when painting
        // divides by it.
        y1_ = hi > y0_ ? hi * 1.05 : y0_ + 1.0;
    }
    update();
}

// With no points the frequency comes back unchanged and the marker state is not touched.
double CurvePlot::SetMarker(double hz, bool discrete) {
    if (x_.empty()) {
        return hz;
    }
    marker_ = samplelength::MarkerPosition(x_, hz, discrete);
    markerOn_ = true;
    update();
    return marker_;
}

// Takes the first point at or above the marker, without interpolating: with points at 1, 2 and 3
// GHz, a marker at 1.5 GHz reads the 2 GHz values. Above the last point the last one counts. With
// no points the index wraps to the largest size_t, which fails the bounds test and gives NaN for
// each curve.
std::vector<double> CurvePlot::MarkerValues() const {
    std::vector<double> values;
    const auto at = std::lower_bound(x_.begin(), x_.end(), marker_);
    const size_t i = at == x_.end() ? x_.size() - 1 : static_cast<size_t>(at - x_.begin());
    for (const Curve& c : curves_) {
        values.push_back(i < c.y.size() ? c.y[i] : NAN);
    }
    return values;
}

// Leaves 60 pixels on the left, 20 on the right, 30 above and 80 below for the texts; a 360 by 260
// widget has a 280 by 150 plot. The floor of 10 keeps XAt from dividing by zero.
QRectF CurvePlot::PlotArea() const {
    return QRectF(60, 30, std::max(10, width() - 80), std::max(10, height() - 110));
}

// The inverse of px in paintEvent. With a plot 280 wide starting at 60 and the default scale,
// pixel 200 is halfway and gives 1.005e10 Hz.
double CurvePlot::XAt(double px) const {
    const QRectF area = PlotArea();
    return x0_ + (px - area.left()) / area.width() * (x1_ - x0_);
}

void CurvePlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = PlotArea();
    p.fillRect(rect(), palette().window());
    p.fillRect(area, Qt::white);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 4, width(), 20), Qt::AlignCenter, QStringLiteral("Thickness"));
    p.drawRect(area);
    auto px = [&](double x) { return area.left() + (x - x0_) / (x1_ - x0_) * area.width(); };
    // Pixel rows count downwards, so larger values are subtracted from the bottom edge.
    auto py = [&](double y) { return area.bottom() - (y - y0_) / (y1_ - y0_) * area.height(); };
    for (int i = 0; i <= 4; ++i) {
        const double x = x0_ + (x1_ - x0_) * i / 4;
        const double y = y0_ + (y1_ - y0_) * i / 4;
        p.drawText(QPointF(px(x) - 20, area.bottom() + 14), QString::number(x, 'g', 3));
        p.drawText(QPointF(4, py(y) + 4), QString::number(y, 'g', 3));
    }
    p.drawText(QPointF(area.right() - 20, area.bottom() + 28), QStringLiteral("Hz"));
    p.drawText(QPointF(4, area.top() - 6), QStringLiteral("m"));
    // Keeps curves and marker circles that leave the axis ranges from running over the labels. It
    // is lifted again before the legend, which lies below the plot.
    p.setClipRect(area);
    for (const Curve& c : curves_) {
        QPainterPath path;
        bool pen = false;
        for (size_t i = 0; i < x_.size() && i < c.y.size(); ++i) {
            // A frequency without a real length leaves a gap.
            if (!std::isfinite(c.y[i])) {
                pen = false;
                continue;
            }
            const QPointF point(px(x_[i]), py(c.y[i]));
            if (pen) {
                path.lineTo(point);
            } else {
                path.moveTo(point);
                pen = true;
            }
        }
        p.setPen(QPen(c.colour, 1.5));
        p.drawPath(path);
    }
    if (markerOn_) {
        p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        p.drawLine(QPointF(px(marker_), area.top()), QPointF(px(marker_), area.bottom()));
        const std::vector<double> values = MarkerValues();
        for (size_t i = 0; i < values.size(); ++i) {
            if (std::isfinite(values[i])) {
                p.setPen(QPen(curves_[i].colour, 2));
                p.drawEllipse(QPointF(px(marker_), py(values[i])), 4, 4);
            }
        }
    }
    p.setClipping(false);
    int line = 0;
    for (const Curve& c : curves_) {
        p.setPen(c.colour);
        p.drawText(QPointF(area.left(), height() - 40 + 12 * line++),
                   QString::fromStdString(c.name));
    }
}

void CurvePlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && PlotArea().contains(event->position())) {
        SetMarker(XAt(event->position().x()));
    }
}

void CurvePlot::mouseMoveEvent(QMouseEvent* event) {
    // Move events report no single button, so the held ones are tested with buttons().
    if ((event->buttons() & Qt::LeftButton) && PlotArea().contains(event->position())) {
        SetMarker(XAt(event->position().x()));
    }
}
