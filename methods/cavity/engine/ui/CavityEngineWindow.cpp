#include "methods/cavity/engine/ui/CavityEngineWindow.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace cavity {
namespace {

QString Number(double v, int digits) {
    return QString::number(v, 'g', digits);
}

} // namespace

CavityEngineWindow::CavityEngineWindow(const CavityEngineCore& core, QWidget* parent)
    : QWidget(parent), core_(core) {
    setObjectName(QStringLiteral("cavityEngineWindow"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    results_ = new QLabel(this);
    results_->setObjectName(QStringLiteral("results"));
    results_->setGeometry(16, kHeight - 120, kWidth - 32, 110);
    results_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resize(kWidth, kHeight);
    Refresh();
}

QString CavityEngineWindow::ResultsText() const {
    return results_->text();
}

void CavityEngineWindow::Refresh() {
    const CavitySettings& s = core_.Settings();
    const CavityResults& r = core_.Results();
    QString text = QStringLiteral("Instrument: %1\n")
                       .arg(core_.Connected() ? QString::fromStdString(core_.InstrumentId())
                                              : QStringLiteral("none"));
    text += QStringLiteral("Sweep: %1 Hz to %2 Hz, %3 points, %4 dBm, IF bandwidth %5 Hz, "
                           "S%6%7\n")
                .arg(Number(s.start, 10), Number(s.stop, 10))
                .arg(s.points)
                .arg(Number(s.power, 4), Number(s.ifbw, 6))
                .arg(s.port2)
                .arg(s.port1);
    text += r.measured ? QStringLiteral("Resonance: fs = %1 Hz, Q = %2\n")
                             .arg(Number(r.fs, 10), Number(r.q, 6))
                       : QStringLiteral("Resonance: not measured\n");
    if (r.calculated)
        text += QStringLiteral("Permittivity: e' = %1, e'' = %2")
                    .arg(Number(r.er, 6), Number(r.ei, 6));
    results_->setText(text);
    update();
}

QRect CavityEngineWindow::PlotArea() const {
    return QRect(70, 20, width() - 90, std::max(60, height() - 170));
}

void CavityEngineWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = PlotArea();
    painter.setPen(Qt::gray);
    painter.drawRect(area);
    const auto& f = core_.SweepFrequencies();
    const auto& s21 = core_.SweepS21();
    if (f.size() < 2 || s21.size() != f.size()) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No sweep yet"));
        return;
    }
    std::vector<double> db(f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        db[i] = 20.0 * std::log10(std::max(std::abs(s21[i]), 1e-12));
    const double top = std::ceil(*std::max_element(db.begin(), db.end()) / 10.0) * 10.0;
    const double bottom = std::max(std::floor(*std::min_element(db.begin(), db.end()) / 10.0) * 10.0,
                                   top - 80.0);
    const auto x = [&](double v) {
        return area.left() + (v - f.front()) / (f.back() - f.front()) * area.width();
    };
    const auto y = [&](double v) {
        const double t = (top - std::max(v, bottom)) / std::max(top - bottom, 1.0);
        return area.top() + t * area.height();
    };
    painter.drawText(QRect(0, area.top() - 8, 64, 16), Qt::AlignRight, Number(top, 4) + " dB");
    painter.drawText(QRect(0, area.bottom() - 8, 64, 16), Qt::AlignRight,
                     Number(bottom, 4) + " dB");
    painter.drawText(QRect(area.left(), area.bottom() + 4, 200, 16), Qt::AlignLeft,
                     Number(f.front(), 8) + " Hz");
    painter.drawText(QRect(area.right() - 200, area.bottom() + 4, 200, 16), Qt::AlignRight,
                     Number(f.back(), 8) + " Hz");
    QPainterPath curve;
    curve.moveTo(x(f[0]), y(db[0]));
    for (std::size_t i = 1; i < f.size(); ++i)
        curve.lineTo(x(f[i]), y(db[i]));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 160), 1.5));
    painter.drawPath(curve);
    const CavityResults& r = core_.Results();
    if (r.measured && r.fs >= f.front() && r.fs <= f.back()) {
        painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
        painter.drawLine(QPointF(x(r.fs), area.top()), QPointF(x(r.fs), area.bottom()));
    }
}

} // namespace cavity
