/*
 * Lays out the plot, the results text and the controls, and brings all three up to date from the
 * engine in one Refresh. The window keeps no copy of the results; it reads the core again each
 * time, so Refresh has to be called after the engine's state changes.
 */
#include "methods/cavity/engine/ui/CavityEngineWindow.h"

#include "methods/cavity/engine/ui/CavityControls.h"
#include "methods/cavity/engine/ui/CavityPlot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace cavity {
namespace {

// Counts significant digits, not decimals. With 10 digits 5 GHz appears as 5000000000, while 12
// GHz no longer fits and turns into 1.2e+10.
QString Number(double v, int digits) {
    return QString::number(v, 'g', digits);
}

} // namespace

CavityEngineWindow::CavityEngineWindow(CavityEngineCore& core, QtCavityEngineUi& ui,
                                       QWidget* parent)
    : QWidget(parent), core_(core) {
    setObjectName(QStringLiteral("cavityEngineWindow"));
    setAutoFillBackground(true);
    plot_ = new CavityPlot(core, this);
    results_ = new QLabel(this);
    results_->setObjectName(QStringLiteral("results"));
    results_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    results_->setWordWrap(true);
    results_->setFrameShape(QFrame::StyledPanel);
    results_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The box takes no more height than its text needs, so spare height goes to the plot.
    results_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    controls_ = new CavityControls(core, ui, this);
    controls_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* left = new QVBoxLayout;
    left->addWidget(plot_, 1);
    left->addWidget(results_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->addLayout(left, 1);
    row->addWidget(controls_);
    resize(kWidth, kHeight);
    // Has to follow the creation of all three children, since it uses each of them.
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
    // Each arg() fills the lowest numbered places still open, so the chain must keep the order of
    // the text. The receiving port comes first: port2 = 2 and port1 = 1 read as S21.
    text += QStringLiteral("Sweep: %1 Hz to %2 Hz, %3 points, %4 dBm, IF bandwidth %5 Hz, "
                           "S%6%7\n")
                .arg(Number(s.start, 10), Number(s.stop, 10))
                .arg(s.points)
                .arg(Number(s.power, 4), Number(s.ifbw, 6))
                .arg(s.port2)
                .arg(s.port1);
    text +=
        r.measured
            ? QStringLiteral("Resonance: fs = %1 Hz, Q = %2").arg(Number(r.fs, 10), Number(r.q, 6))
            : QStringLiteral("Resonance: not measured");
    if (r.calculated)
        text += QStringLiteral("\nPermittivity: e' = %1, e'' = %2")
                    .arg(Number(r.er, 6), Number(r.ei, 6));
    // A caution belongs to a calculated permittivity and is not shown without one.
    if (r.calculated && !r.caution.empty())
        text += QStringLiteral("\n") + QString::fromStdString(r.caution);
    results_->setText(text);
    controls_->Refresh();
    // Only schedules a repaint; the plot reads the sweep from the core when it paints.
    plot_->update();
}

} // namespace cavity
