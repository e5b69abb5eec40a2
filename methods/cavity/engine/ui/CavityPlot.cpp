/*
 * Draws the engine's last sweep afresh on each paint: it converts S21 to dB, picks a vertical
 * scale in steps of 10 dB, then lays down grid, labels, curve and resonance marker in that order.
 * Nothing of the sweep is cached, so the picture follows whatever the core holds at that moment.
 * The boxes of the labels drawn are kept in labels_, which each paint rebuilds.
 */
#include "methods/cavity/engine/ui/CavityPlot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace cavity {
namespace {

constexpr int kGap = 6; // pixels between a label and the data area

// Enough decimals of MHz that three labels across the span read apart.
int MhzDecimals(double spanHz) {
    const double step = spanHz / 2.0 / 1e6;
    if (!(step > 0.0))
        return 0;
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step))) + 1, 0, 6);
}

} // namespace

CavityPlot::CavityPlot(const CavityEngineCore& core, QWidget* parent)
    : QWidget(parent), core_(core) {
    setObjectName(QStringLiteral("plot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The margins come from the font's measure of typical labels, so they grow with it. The area never
// falls below 10 by 10 pixels, even when the widget is smaller than its margins.
QRect CavityPlot::DataRect() const {
    const QFontMetrics fm = fontMetrics();
    const int left = fm.horizontalAdvance(QStringLiteral("-100 dB")) + 2 * kGap;
    const int right = fm.horizontalAdvance(QStringLiteral("0000.000000 MHz")) / 2 + kGap;
    const int top = fm.height() / 2 + kGap;
    const int bottom = fm.height() + 2 * kGap;
    return QRect(left, top, std::max(10, width() - left - right),
                 std::max(10, height() - top - bottom));
}

void CavityPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRect area = DataRect();
    const QFontMetrics fm = fontMetrics();
    // Cleared ahead of the early return, so that no boxes of an earlier sweep remain when there is
    // nothing to draw.
    labels_.clear();
    painter.setPen(Qt::gray);
    painter.drawRect(area);
    const auto& f = core_.SweepFrequencies();
    const auto& s21 = core_.SweepS21();
    // The code below needs two points for a segment, one S21 value per frequency, and a positive
    // span, by which x() divides.
    if (f.size() < 2 || s21.size() != f.size() || !(f.back() > f.front())) {
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No sweep yet"));
        return;
    }
    std::vector<double> db(f.size());
    // A zero magnitude becomes -240 dB instead of minus infinity, which would spoil the scale.
    for (std::size_t i = 0; i < f.size(); ++i)
        db[i] = 20.0 * std::log10(std::max(std::abs(s21[i]), 1e-12));
    // The scale runs between multiples of 10 dB and spans at least 10 and at most 80. Values from
    // -67 to -3.2 dB give -70 to 0; a flat trace at -20 gives -30 to -20; a point at -240 under a
    // top of 0 still leaves the bottom at -80.
    const double top = std::ceil(*std::max_element(db.begin(), db.end()) / 10.0) * 10.0;
    const double bottom = std::max(
        std::min(std::floor(*std::min_element(db.begin(), db.end()) / 10.0) * 10.0, top - 10.0),
        top - 80.0);
    const auto x = [&](double v) {
        return area.left() + (v - f.front()) / (f.back() - f.front()) * area.width();
    };
    // Levels below the scale are drawn along the bottom edge. Pixel rows count downwards, hence
    // the distance from the top.
    const auto y = [&](double v) {
        const double t = (top - std::clamp(v, bottom, top)) / (top - bottom);
        return area.top() + t * area.height();
    };

    // The grid and its labels: every 10 dB, and the start, centre and stop frequencies.
    const int h = fm.height();
    for (double level = bottom; level <= top + 0.5; level += 10.0) {
        const int row = static_cast<int>(std::lround(y(level)));
        painter.setPen(QColor(220, 220, 220));
        painter.drawLine(area.left() + 1, row, area.right() - 1, row);
        const QString text = QString::number(level, 'f', 0) + QStringLiteral(" dB");
        const int w = fm.horizontalAdvance(text);
        const QRect box(area.left() - kGap - w, row - h / 2, w, h);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
        labels_.push_back(box);
    }
    const int decimals = MhzDecimals(f.back() - f.front());
    const double marks[] = {f.front(), (f.front() + f.back()) / 2.0, f.back()};
    QRect boxes[3];
    // All three boxes are placed before any is drawn, because whether the centre fits depends on
    // both ends. The end labels are set inwards from the area's edges, the centre one is centred
    // on its mark.
    for (int i = 0; i < 3; ++i) {
        const QString text =
            QString::number(marks[i] / 1e6, 'f', decimals) + QStringLiteral(" MHz");
        const int w = fm.horizontalAdvance(text);
        const int left = i == 0   ? area.left()
                         : i == 2 ? area.right() - w
                                  : static_cast<int>(std::lround(x(marks[i]))) - w / 2;
        boxes[i] = QRect(left, area.bottom() + kGap, w, h);
    }
    // In a narrow plot the centre's label would run into the ends'.
    const QRect spaced = boxes[1].adjusted(-kGap, 0, kGap, 0);
    const bool centre = !spaced.intersects(boxes[0]) && !spaced.intersects(boxes[2]);
    // The start label is drawn in any case; the stop label gives way if it would overlap it. A
    // label left out takes its grid line with it.
    for (int i = 0; i < 3; ++i) {
        if (i == 1 && !centre)
            continue;
        if (i == 2 && boxes[2].intersects(boxes[0]))
            continue;
        const int column = static_cast<int>(std::lround(x(marks[i])));
        painter.setPen(QColor(220, 220, 220));
        painter.drawLine(column, area.top() + 1, column, area.bottom() - 1);
        painter.setPen(Qt::black);
        painter.drawText(boxes[i], Qt::AlignCenter,
                         QString::number(marks[i] / 1e6, 'f', decimals) + QStringLiteral(" MHz"));
        labels_.push_back(boxes[i]);
    }

    QPainterPath curve;
    curve.moveTo(x(f[0]), y(db[0]));
    for (std::size_t i = 1; i < f.size(); ++i)
        curve.lineTo(x(f[i]), y(db[i]));
    // Clip, pen, brush and antialiasing set from here on are undone by restore().
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 160), 1.5));
    painter.drawPath(curve);
    const CavityResults& r = core_.Results();
    // A resonance outside the frequencies now displayed gets no marker.
    if (r.measured && r.fs >= f.front() && r.fs <= f.back()) {
        const double column = x(r.fs);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
        painter.drawLine(QPointF(column, area.top()), QPointF(column, area.bottom()));
        // Finds the segment of the trace that holds fs, for which the frequencies must ascend. The
        // index is kept at 1 or more so that i - 1 exists when fs is the first point. With points
        // at 100, 200 and 300 and fs = 250, i is 2 and t is 0.5. The dot therefore lies on the
        // drawn curve, not at the fitted peak height.
        const auto next = std::lower_bound(f.begin(), f.end(), r.fs);
        const std::size_t i = std::clamp<std::size_t>(next - f.begin(), 1, f.size() - 1);
        const double t = (r.fs - f[i - 1]) / (f[i] - f[i - 1]);
        const double level = db[i - 1] + t * (db[i] - db[i - 1]);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(QPointF(column, y(level)), 4.0, 4.0);
    }
    painter.restore();
}

} // namespace cavity
