/*
 * Computes sample length curves over a frequency range and plots them, with the inputs taken from
 * fields beside the chart. The constructor fills the fields from frequencies in Hz, and
 * OnCalculate turns the fields back into one input record, which samplelength::Calculate either
 * refuses with a message or answers with three curves. OnFind copies a chosen waveguide band into
 * the fields and goes on through OnCalculate. The two RunSampleLengthCalculator functions open the
 * window, one from plain numbers and one from a channel's sweep.
 */
#include "setup/line/sheet/ui/SampleLengthDialog.h"

#include "engine/line/Line.h"
#include "engine/line/LineUnits.h"
#include "platform/text/Printf.h"
#include "platform/ui/QtOperator.h"
#include "setup/line/sheet/SampleLengthCalc.h"
#include "setup/line/sheet/ui/WaveguideChooserDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QIntValidator>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// The best unit of a frequency in the calculator's unit texts.
std::pair<double, QString> BestUnit(double hz) {
    // The limits are inclusive: 1e9 gives 1 GHz, while 999e6 stays 999 MHz. Zero and negative
    // values fall through to Hz. The texts must match entries of samplelength::kUnits, since a
    // fixed combo box ignores a current text it does not contain.
    if (hz >= 1e9) {
        return {hz / 1e9, QStringLiteral("GHz")};
    }
    if (hz >= 1e6) {
        return {hz / 1e6, QStringLiteral("MHz")};
    }
    if (hz >= 1e3) {
        return {hz / 1e3, QStringLiteral("kHz")};
    }
    return {hz, QStringLiteral("Hz")};
}

// With a decimal point whatever the process locale: the fields read numbers that way.
QString Printf(const char* format, double value) {
    return QString::fromStdString(velloran::text::Sprintf(format, value));
}

double NumberIn(const QLineEdit* edit) {
    double value = 0.0;
    // Text that is not a number reads as 0, which the checks refuse.
    return velloran::ui::ParseNumber(edit->text(), value) ? value : 0.0;
}

// Adding the widgets to the box's layout makes the box their parent. It therefore owns even a
// label created without a parent, and hiding the box hides everything in it.
QGroupBox* Group(QWidget* parent, const QString& title, std::initializer_list<QWidget*> items) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(box);
    for (QWidget* w : items) {
        layout->addWidget(w);
    }
    return box;
}

} // namespace

SampleLengthDialog::SampleLengthDialog(double startHz, double stopHz, int n, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(samplelength::kCaption));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    coax = new QRadioButton(QStringLiteral("Coax/Freespace"), this);
    waveguide = new QRadioButton(QStringLiteral("Waveguide"), this);
    left->addWidget(Group(this, QStringLiteral("Fixture Type"), {coax, waveguide}));
    QStringList units;
    for (const char* u : samplelength::kUnits) {
        units << QString::fromLatin1(u);
    }
    start = new QLineEdit(this);
    startUnit = new QComboBox(this);
    startUnit->addItems(units);
    stop = new QLineEdit(this);
    stopUnit = new QComboBox(this);
    stopUnit->addItems(units);
    left->addWidget(Group(this, QStringLiteral("Start Frequency"), {start, startUnit}));
    left->addWidget(Group(this, QStringLiteral("Stop Frequency"), {stop, stopUnit}));
    points = new QLineEdit(this);
    points->setValidator(new QIntValidator(0, 1000000, points));
    left->addWidget(Group(this, QStringLiteral("Number Of Points"), {points}));
    eps = new QLineEdit(this);
    mu = new QLineEdit(this);
    left->addWidget(Group(this, QStringLiteral("~εr"), {eps}));
    left->addWidget(Group(this, QStringLiteral("~μr"), {mu}));
    width = new QLineEdit(this);
    find = new QPushButton(QStringLiteral("Find..."), this);
    widthGroup = Group(this, QStringLiteral("Waveguide Width"),
                       {width, new QLabel(QStringLiteral("mm")), find});
    left->addWidget(widthGroup);
    calculate = new QPushButton(QStringLiteral("Calculate"), this);
    auto* autoscale = new QPushButton(QStringLiteral("Autoscale"), this);
    auto* reset = new QPushButton(QStringLiteral("Reset Scale"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {calculate, autoscale, reset, close}) {
        buttons->addWidget(b);
    }
    left->addLayout(buttons);
    left->addStretch(1);
    layout->addLayout(left);
    chart = new ThicknessChart(this);
    layout->addWidget(chart, 1);

    connect(coax, &QRadioButton::clicked, this, [this] { SetWaveguide(false); });
    connect(waveguide, &QRadioButton::clicked, this, [this] { SetWaveguide(true); });
    // A count that CorrectedPoints would change is replaced in the field once editing ends, so the
    // operator sees the replacement before calculating.
    connect(points, &QLineEdit::editingFinished, this, [this] {
        const int n = points->text().toInt();
        if (n != samplelength::CorrectedPoints(n)) {
            points->setText(QStringLiteral("3"));
        }
    });
    connect(calculate, &QPushButton::clicked, this, [this] { OnCalculate(); });
    connect(find, &QPushButton::clicked, this, [this] { OnFind(); });
    connect(autoscale, &QPushButton::clicked, chart, &ThicknessChart::Autoscale);
    connect(reset, &QPushButton::clicked, chart, &ThicknessChart::ResetScale);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    chart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chart, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Autoscale"), chart, &ThicknessChart::Autoscale);
        menu.addAction(QStringLiteral("Reset Scale"), chart, &ThicknessChart::ResetScale);
        menu.addAction(QStringLiteral("Set Marker At..."), this, [this] {
            double hz = 0.0;
            // Without a trace or an active marker there is no position to offer, so the command
            // ends before asking.
            if (chart->Model().GetTraceCount() == 0 || !chart->ActiveMarkerPosition(hz)) {
                return;
            }
            bool ok = false;
            // The chart works in Hz and the prompt in MHz: a marker at 2.45e9 is offered as 2450.
            // Six decimals of a MHz resolve 1 Hz.
            const double mhz =
                QInputDialog::getDouble(this, QStringLiteral("Set Marker At"),
                                        QStringLiteral("MHz"), hz / 1e6, -1e12, 1e12, 6, &ok);
            if (ok) {
                SetMarkerAt(mhz);
            }
        });
        // The request gives the position in the chart's own coordinates, while a menu opens at
        // screen coordinates.
        menu.exec(chart->mapToGlobal(at));
    });

    // setChecked does not emit clicked, so the width group has to be set to match by the direct
    // call that follows.
    coax->setChecked(true);
    SetWaveguide(false);
    const auto [startValue, startText] = BestUnit(startHz);
    const auto [stopValue, stopText] = BestUnit(stopHz);
    // The number and its unit come from the same BestUnit call and must be set together: 1.5e9
    // becomes "1.500000" with GHz. Six decimals of a GHz resolve 1 kHz.
    start->setText(Printf("%f", startValue));
    startUnit->setCurrentText(startText);
    stop->setText(Printf("%f", stopValue));
    stopUnit->setCurrentText(stopText);
    points->setText(QString::number(n));
    eps->setText(QStringLiteral("1.0"));
    mu->setText(QStringLiteral("1.0"));
    width->setText(QStringLiteral("0"));
    resize(900, 560);
}

// Affects only what is visible. The width field keeps its text while hidden, and OnCalculate reads
// it for either fixture type.
void SampleLengthDialog::SetWaveguide(bool on) {
    widthGroup->setVisible(on);
}

// The chart is cleared before the input is checked, so a refusal leaves it empty rather than
// showing curves that no longer belong to the fields.
void SampleLengthDialog::OnCalculate() {
    chart->Clear();
    SampleLengthInput in;
    in.waveguide = waveguide->isChecked();
    in.epsR = NumberIn(eps);
    in.muR = NumberIn(mu);
    // Corrected here as well, because the field may hold text that reads as 0, such as an empty
    // one.
    in.points = samplelength::CorrectedPoints(points->text().toInt());
    in.start = NumberIn(start) * samplelength::UnitFactor(startUnit->currentText().toStdString());
    in.stop = NumberIn(stop) * samplelength::UnitFactor(stopUnit->currentText().toStdString());
    in.widthMm = NumberIn(width);
    SampleLengthCurves curves;
    if (auto refused = samplelength::Calculate(in, curves)) {
        ShowSheetMessage(*refused);
        return;
    }
    // The three curves share one frequency axis, and each is paired with its display name.
    chart->Show(curves.frequencies, {{samplelength::kHalfName, curves.half},
                                     {samplelength::kQuarterName, curves.quarter},
                                     {samplelength::kTwentyDegreeName, curves.twentyDegree}});
}

bool SampleLengthDialog::SetMarkerAt(double mhz) {
    return chart->SetActiveMarkerAt(mhz * 1e6);
}

// Takes over only what the chooser's two options ask for, the frequency range and the width, each
// independently. Cancelling the chooser leaves the fields and the chart untouched.
void SampleLengthDialog::OnFind() {
    WaveguideChooserDialog chooser(this);
    if (chooser.exec() != QDialog::Accepted) {
        return;
    }
    BandEntry row;
    chooser.Choice().GetSelectedBand(row);
    if (chooser.Choice().UseFrequencyRange()) {
        // The band's limits are divided down from Hz, so 8.2e9 becomes "8.200". The unit must be
        // switched to GHz along with the text, or a box left at MHz would scale the number
        // wrongly.
        start->setText(Printf("%.3f", row.GetLowerFrequency() / 1e9));
        startUnit->setCurrentText(QStringLiteral("GHz"));
        stop->setText(Printf("%.3f", row.GetUpperFrequency() / 1e9));
        stopUnit->setCurrentText(QStringLiteral("GHz"));
    }
    if (chooser.Choice().UseWidth()) {
        // Scaled by 1000 for a field labelled in mm: 0.02286 becomes "22.860".
        width->setText(Printf("%.3f", row.GetWidth() * 1000.0));
    }
    OnCalculate();
}

int RunSampleLengthCalculator(QWidget* parent, double start, double stop, int points) {
    SampleLengthDialog dialog(start, stop, points, parent);
    return dialog.exec();
}

// Returns false without opening a window when there is no channel, and otherwise true however the
// dialog was closed.
bool RunSampleLengthCalculator(QWidget* parent, const CLine* line) {
    if (!line) {
        return false;
    }
    const LineSweep& sweep = line->sweep;
    // The sweep stores each frequency as a number with its own unit, so both are multiplied out to
    // the plain Hz that the constructor expects.
    RunSampleLengthCalculator(parent, sweep.startFrequency * GetFrequencyFactor(sweep.startUnit),
                              sweep.stopFrequency * GetFrequencyFactor(sweep.stopUnit),
                              sweep.numPoints);
    return true;
}
