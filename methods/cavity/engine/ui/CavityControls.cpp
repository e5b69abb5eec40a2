/*
 * Builds the operator's entry fields and buttons and turns each click into one engine call,
 * converting units on the way. Results do not come back through this widget: the values the engine
 * hands out are dropped here, and only failures are shown, through Report. The sweep entries
 * follow the engine's settings by way of Refresh, while the permittivity entries belong to the
 * operator and are never overwritten, except for the file path after a choice in the dialog.
 */
#include "methods/cavity/engine/ui/CavityControls.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace cavity {
namespace {

// Entries are multiplied by these on the way to the engine and, for the sweep, divided on the way
// back. 0.00196 cm^3 becomes 1.96e-9 m^3.
constexpr double kMHz = 1e6;  // Hz
constexpr double kCm3 = 1e-6; // m^3
constexpr double kMm = 1e-3;  // m

QDoubleSpinBox* Entry(QWidget* parent, const char* name, double low, double high, int decimals,
                      const char* suffix, double value) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setSuffix(QString::fromUtf8(suffix));
    box->setValue(value);
    // Without keyboard tracking the box does not signal a new value for every digit typed.
    box->setKeyboardTracking(false);
    return box;
}

// An entry of the permittivity methods: the value as typed, to the last digit its field takes
// (15 decimals of the operator's unit), shown in as few digits as give it back exactly. A
// sample volume of 0.00196 cm^3 is 0.00196, not the 0.0020 of four decimals; a digit beyond
// the field's is not taken at the keyboard.
class TypedEntry : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // Changes only how a value is displayed. The locale may group thousands, as in 9,500, so the
    // separator is taken out unless the box is set to show it.
    QString textFromValue(double value) const override {
        QString text = locale().toString(value, 'f', QLocale::FloatingPointShortest);
        if (!isGroupSeparatorShown())
            text.remove(locale().groupSeparator());
        return text;
    }
};

constexpr int kTypedDecimals = 15;

QDoubleSpinBox* TypedValue(QWidget* parent, const char* name, double high, const char* suffix) {
    auto* box = new TypedEntry(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The decimals are set ahead of the range and the value because the box rounds both to the
    // decimals in force.
    box->setDecimals(kTypedDecimals);
    box->setRange(0.0, high);
    box->setSuffix(QString::fromUtf8(suffix));
    box->setValue(0.0);
    box->setKeyboardTracking(false);
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Whether an entry shown at its box's precision stands for the value.
bool Shows(const QDoubleSpinBox* box, double value, double unit) {
    return std::abs(box->value() * unit - value) <= 0.5 * std::pow(10.0, -box->decimals()) * unit;
}

} // namespace

// Refresh comes last because it writes into the boxes the groups create. As shown_ is still empty,
// this first call always fills them.
CavityControls::CavityControls(CavityEngineCore& core, QtCavityEngineUi& ui, QWidget* parent)
    : QWidget(parent), core_(core), ui_(ui) {
    setObjectName(QStringLiteral("controls"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(SweepGroup());
    column->addWidget(ResonanceGroup());
    column->addWidget(PermittivityTabs());
    column->addStretch(1);
    Refresh();
}

// The ranges only limit what can be typed; whether a sweep is accepted is for SetRange to say, and
// its refusal reaches the operator through ApplySweep.
QWidget* CavityControls::SweepGroup() {
    auto* group = new QGroupBox(QStringLiteral("Sweep"), this);
    auto* form = new QFormLayout(group);
    // Six decimals of MHz resolve 1 Hz.
    start_ = Entry(group, "start", 0.0, 1e6, 6, " MHz", 0.0);
    stop_ = Entry(group, "stop", 0.0, 1e6, 6, " MHz", 0.0);
    power_ = Entry(group, "power", -150.0, 30.0, 2, " dBm", 0.0);
    ifbw_ = Entry(group, "ifbw", 0.0, 1e8, 1, " Hz", 0.0);
    points_ = new QSpinBox(group);
    points_->setObjectName(QStringLiteral("points"));
    points_->setRange(1, 1000001);
    points_->setKeyboardTracking(false);
    form->addRow(QStringLiteral("Start:"), start_);
    form->addRow(QStringLiteral("Stop:"), stop_);
    form->addRow(QStringLiteral("Power:"), power_);
    form->addRow(QStringLiteral("IF bandwidth:"), ifbw_);
    form->addRow(QStringLiteral("Points:"), points_);
    auto* set = Button(group, "setRange", QStringLiteral("Set Range"));
    form->addRow(set);
    connect(set, &QPushButton::clicked, this, [this] { ApplySweep(); });
    return group;
}

// The two buttons treat the sweep entries differently: Measure applies them first, Zoom leaves
// them alone.
QWidget* CavityControls::ResonanceGroup() {
    auto* group = new QGroupBox(QStringLiteral("Resonance"), this);
    auto* row = new QHBoxLayout(group);
    auto* measure = Button(group, "measure", QStringLiteral("Measure F and Q"));
    auto* zoom = Button(group, "zoom", QStringLiteral("Zoom"));
    row->addWidget(measure);
    row->addWidget(zoom);
    connect(measure, &QPushButton::clicked, this, [this] { Measure(); });
    connect(zoom, &QPushButton::clicked, this, [this] { Zoom(); });
    return group;
}

// Each method has its own set of empty and loaded values; typing in one tab does not change the
// other. All numbers start at 0, and no check is made here before the engine gets them.
QWidget* CavityControls::PermittivityTabs() {
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("permittivity"));

    auto* astm = new QWidget(tabs);
    auto* astmForm = new QFormLayout(astm);
    astmVc_ = TypedValue(astm, "astmVc", 1e6, " cm\u00b3");
    astmFc_ = TypedValue(astm, "astmFc", 1e6, " MHz");
    astmQc_ = TypedValue(astm, "astmQc", 1e8, "");
    astmVs_ = TypedValue(astm, "astmVs", 1e6, " cm\u00b3");
    astmFs_ = TypedValue(astm, "astmFs", 1e6, " MHz");
    astmQs_ = TypedValue(astm, "astmQs", 1e8, "");
    astmForm->addRow(QStringLiteral("Cavity volume:"), astmVc_);
    astmForm->addRow(QStringLiteral("Empty fc:"), astmFc_);
    astmForm->addRow(QStringLiteral("Empty Qc:"), astmQc_);
    astmForm->addRow(QStringLiteral("Sample volume:"), astmVs_);
    astmForm->addRow(QStringLiteral("Loaded fs:"), astmFs_);
    astmForm->addRow(QStringLiteral("Loaded Qs:"), astmQs_);
    auto* astmGo = Button(astm, "calculateAstm", QStringLiteral("Calculate"));
    astmForm->addRow(astmGo);
    connect(astmGo, &QPushButton::clicked, this, [this] { Astm(); });
    tabs->addTab(astm, QStringLiteral("ASTM"));

    auto* spdr = new QWidget(tabs);
    auto* spdrForm = new QFormLayout(spdr);
    spdrThickness_ = TypedValue(spdr, "spdrThickness", 1000.0, " mm");
    spdrFc_ = TypedValue(spdr, "spdrFc", 1e6, " MHz");
    spdrQc_ = TypedValue(spdr, "spdrQc", 1e8, "");
    spdrFs_ = TypedValue(spdr, "spdrFs", 1e6, " MHz");
    spdrQs_ = TypedValue(spdr, "spdrQs", 1e8, "");
    spdrFile_ = new QLineEdit(spdr);
    spdrFile_->setObjectName(QStringLiteral("spdrFile"));
    auto* browse = Button(spdr, "spdrBrowse", QStringLiteral("..."));
    // Keeps the button just wide enough for its dots, which leaves the rest of the row to the
    // path.
    browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(spdrFile_);
    fileRow->addWidget(browse);
    spdrForm->addRow(QStringLiteral("Thickness:"), spdrThickness_);
    spdrForm->addRow(QStringLiteral("Empty fc:"), spdrFc_);
    spdrForm->addRow(QStringLiteral("Empty Qc:"), spdrQc_);
    spdrForm->addRow(QStringLiteral("Loaded fs:"), spdrFs_);
    spdrForm->addRow(QStringLiteral("Loaded Qs:"), spdrQs_);
    spdrForm->addRow(QStringLiteral("Resonator:"), fileRow);
    auto* spdrGo = Button(spdr, "calculateSpdr", QStringLiteral("Calculate"));
    spdrForm->addRow(spdrGo);
    connect(browse, &QPushButton::clicked, this, [this] { ChooseResonatorFile(); });
    connect(spdrGo, &QPushButton::clicked, this, [this] { Spdr(); });
    tabs->addTab(spdr, QStringLiteral("SPDR"));
    return tabs;
}

// Compares the engine's sweep with the copy last shown, not with the boxes, so a redraw for some
// other reason does not wipe a half-finished entry. Only the five values that have a box are
// compared; a change of ports alone does not reset the entries.
void CavityControls::Refresh() {
    const CavitySettings& s = core_.Settings();
    // Entries the operator is still editing stay as typed until the engine's sweep changes.
    if (shown_ && shown_->start == s.start && shown_->stop == s.stop && shown_->power == s.power &&
        shown_->ifbw == s.ifbw && shown_->points == s.points)
        return;
    shown_ = s;
    start_->setValue(s.start / kMHz);
    stop_->setValue(s.stop / kMHz);
    power_->setValue(s.power);
    ifbw_->setValue(s.ifbw);
    points_->setValue(s.points);
}

// Passes the outcome on so that callers can stop on a failure without showing it a second time.
bool CavityControls::Report(const EngineResult& result) {
    if (!result.ok)
        ui_.ShowFailure(result.error);
    return result.ok;
}

// Entries that still show the engine's sweep count as unchanged, and the engine is not called.
// Otherwise a start of 5000000000.3 Hz would be replaced by the rounded 5000000000 Hz of its box
// just because the operator pressed Measure.
bool CavityControls::ApplySweep() {
    const CavitySettings& s = core_.Settings();
    if (Shows(start_, s.start, kMHz) && Shows(stop_, s.stop, kMHz) && Shows(power_, s.power, 1.0) &&
        Shows(ifbw_, s.ifbw, 1.0) && points_->value() == s.points)
        return true;
    return Report(core_.SetRange(start_->value() * kMHz, stop_->value() * kMHz, power_->value(),
                                 ifbw_->value(), points_->value()));
}

// If the sweep is refused nothing is measured, and ApplySweep has already told the operator why.
void CavityControls::Measure() {
    // The sweep the entries show is the one measured.
    if (!ApplySweep())
        return;
    double fs = 0, q = 0;
    Report(core_.MeasureFandQ(fs, q));
}

// Works from the engine's own sweep. Entries typed but not applied are not sent, and the next
// Refresh replaces them if the zoom changed the sweep.
void CavityControls::Zoom() {
    Report(core_.Zoom());
}

// Volumes go over in m^3 and frequencies in Hz; the Q values have no unit and pass unchanged.
void CavityControls::Astm() {
    double er = 0, ei = 0;
    Report(core_.CalculateASTM(astmVc_->value() * kCm3, astmFc_->value() * kMHz, astmQc_->value(),
                               astmVs_->value() * kCm3, astmFs_->value() * kMHz, astmQs_->value(),
                               er, ei));
}

void CavityControls::Spdr() {
    // Spaces around a pasted path are dropped, and a path of spaces alone counts as none chosen.
    const std::string path = spdrFile_->text().trimmed().toStdString();
    if (path.empty()) {
        // Goes through Report so that this refusal looks like one from the engine.
        Report(EngineResult::Invalid("Choose the resonator's constants file first."));
        return;
    }
    double er = 0, ei = 0;
    Report(core_.CalculateSPDR(spdrThickness_->value() * kMm, spdrFc_->value() * kMHz,
                               spdrQc_->value(), spdrFs_->value() * kMHz, spdrQs_->value(), path,
                               er, ei));
}

void CavityControls::ChooseResonatorFile() {
    // An empty answer leaves the path already in the field.
    const std::string path = ui_.AskOpenPath("SPDR Resonator Files(*.spdr)");
    if (!path.empty())
        spdrFile_->setText(QString::fromStdString(path));
}

} // namespace cavity
