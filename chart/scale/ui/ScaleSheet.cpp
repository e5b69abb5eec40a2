/*
 * Shows a chart's axis limits on two tabs, lets the operator edit them and writes them to the
 * chart on OK. Each page keeps its last loaded or read values next to its edit fields; ReadValues
 * moves the fields' text into the values, and OnKillActive does this and then checks them. Both
 * pages must therefore pass OnKillActive before Apply, which reads the values and not the fields.
 * Reset and AutoScale put their range on the page only, and Cancel closes the sheet without
 * calling Apply.
 */
#include "chart/scale/ui/ScaleSheet.h"

#include "chart/plot/PlotModel.h"
#include "model/format/DisplayFormat.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using scaleui::Axis;

namespace {
// Twelve significant digits, with the C locale's decimal point.
QString NumberText(double value) {
    // The text is parsed again by ReadValues, so a limit is rounded to what is shown:
    // 1234567890123 becomes 1.23456789012e+12.
    return QLocale::c().toString(value, 'g', 12);
}

// The value is written only when the whole trimmed text is a number, so empty text or "12x"
// returns false and leaves it alone.
bool ReadNumber(const QLineEdit* edit, double& value) {
    bool ok = false;
    const double v = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    if (ok)
        value = v;
    return ok;
}
} // namespace

// The radio buttons have the group box as parent, which makes them exclusive, so mode has to be
// initialised before them; members are initialised in the order the class declares them.
CAxisScalePage::CAxisScalePage(CPlotModel& chart, Axis axis, QWidget* parent)
    : QWidget(parent), chart(chart), axis(axis), maxEdit(new QLineEdit(this)),
      maxUnit(new QComboBox(this)), minEdit(new QLineEdit(this)), minUnit(new QComboBox(this)),
      mode(new QGroupBox(QStringLiteral("Graph Mode"), this)),
      linear(new QRadioButton(QStringLiteral("Linear"), mode)),
      log(new QRadioButton(QStringLiteral("Log"), mode)),
      reset(new QPushButton(QStringLiteral("Reset"), this)),
      autoScale(new QPushButton(QStringLiteral("AutoScale"), this)) {
    setObjectName(axis == Axis::X ? QStringLiteral("page146") : QStringLiteral("page145"));
    maxEdit->setObjectName(QStringLiteral("edit2044"));
    minEdit->setObjectName(QStringLiteral("edit2045"));
    maxUnit->setObjectName(QStringLiteral("combo1007"));
    minUnit->setObjectName(QStringLiteral("combo1006"));
    showMessage = [this](const std::string& text) {
        QMessageBox::critical(this, QStringLiteral("Error"), QString::fromStdString(text));
    };

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Max"), this), 0, 0);
    grid->addWidget(maxEdit, 0, 1);
    grid->addWidget(maxUnit, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Min"), this), 1, 0);
    grid->addWidget(minEdit, 1, 1);
    grid->addWidget(minUnit, 1, 2);
    auto* modes = new QHBoxLayout(mode);
    modes->addWidget(linear);
    modes->addWidget(log);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addWidget(autoScale);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(mode);
    layout->addLayout(buttons);

    CDisplayFormat& format = *chart.GetDisplayFormat();
    unit = axis == Axis::X ? format.GetXUnit() : format.GetYUnit();
    const std::vector<std::string> units = scaleui::UnitChoices(unit);
    for (const std::string& u : units) {
        maxUnit->addItem(QString::fromStdString(u));
        minUnit->addItem(QString::fromStdString(u));
    }
    maxUnit->setEnabled(!units.empty());
    minUnit->setEnabled(!units.empty());
    int kind = 0, plotFormat = 0;
    chart.GetActiveTraceKindAndFormat(kind, plotFormat);
    circular = scaleui::UsesHorizontalPageForY(plotFormat);
    // In these formats the horizontal page also supplies the vertical range, so the vertical page
    // is switched off. On the horizontal page the minimum is locked against typing, but it is
    // still shown and still read back.
    if (circular) {
        if (axis == Axis::X) {
            minUnit->setEnabled(false);
            minEdit->setEnabled(false);
        } else {
            for (QWidget* w : std::initializer_list<QWidget*>{maxUnit, minUnit, maxEdit, minEdit,
                                                              reset, autoScale})
                w->setEnabled(false);
        }
        linear->setEnabled(false);
        log->setEnabled(false);
        mode->setEnabled(false);
    }
    connect(reset, &QPushButton::clicked, this, [this] {
        double a = 0, b = 0;
        if (this->axis == Axis::X)
            this->chart.GetDefaultXRange(a, b);
        else
            this->chart.GetDefaultYRange(a, b);
        ShowRange(a, b);
    });
    connect(autoScale, &QPushButton::clicked, this, [this] {
        double a = 0, b = 0;
        if (this->axis == Axis::X)
            this->chart.GetAutoXRange(a, b);
        else
            this->chart.GetAutoYRange(a, b);
        ShowRange(a, b);
    });
    // This comes last because it needs the unit, the circular flag and filled unit lists:
    // setCurrentText on a list that cannot be edited selects only an entry already there.
    LoadFromActivePlot();
}

void CAxisScalePage::LoadFromActivePlot() {
    if (circular && axis == Axis::Y)
        return;
    const CScale& s = *chart.GetScale();
    const bool logarithmic = axis == Axis::X ? chart.IsXLog() : chart.IsYLog();
    values = axis == Axis::X ? scaleui::LoadAxisPage(s.xMin, s.xMax, logarithmic, unit)
                             : scaleui::LoadAxisPage(s.yMin, s.yMax, logarithmic, unit);
    ShowValues();
}

void CAxisScalePage::ShowRange(double minimum, double maximum) {
    const int graphMode = values.graphMode;
    values = scaleui::LoadAxisPage(minimum, maximum, graphMode == 1, unit);
    ShowValues();
}

void CAxisScalePage::ShowValues() {
    maxEdit->setText(NumberText(values.maximum));
    minEdit->setText(NumberText(values.minimum));
    maxUnit->setCurrentText(QString::fromStdString(values.maximumUnit));
    minUnit->setCurrentText(QString::fromStdString(values.minimumUnit));
    linear->setChecked(values.graphMode == 0);
    log->setChecked(values.graphMode == 1);
}

bool CAxisScalePage::ReadValues() {
    // The fields are read into a copy, so when the second number fails to parse, the first one
    // does not slip into values.
    scaleui::AxisPage read = values;
    if (!ReadNumber(maxEdit, read.maximum) || !ReadNumber(minEdit, read.minimum))
        return false;
    if (!unit.empty()) {
        read.maximumUnit = maxUnit->currentText().toStdString();
        read.minimumUnit = minUnit->currentText().toStdString();
    }
    read.graphMode = log->isChecked() ? 1 : 0;
    values = read;
    return true;
}

// Reading comes before checking because the check works on values. The vertical page of a circular
// format returns early without reading: LoadFromActivePlot did not fill its edits, and their empty
// text would fail as a number.
bool CAxisScalePage::OnKillActive() {
    if (circular && axis == Axis::Y)
        return true;
    if (!ReadValues()) {
        showMessage("Please enter a number.");
        return false;
    }
    if (const auto message = scaleui::CheckAxisPage(values, unit, axis)) {
        showMessage(*message);
        return false;
    }
    return true;
}

CScaleSheet::CScaleSheet(CPlotModel& chart, int page, QWidget* parent)
    : QDialog(parent), chart(chart), tabs(new QTabWidget(this)),
      horizontal(new CAxisScalePage(chart, Axis::X, this)),
      vertical(new CAxisScalePage(chart, Axis::Y, this)) {
    setWindowTitle(QStringLiteral("Scale"));
    tabs->addTab(horizontal, QStringLiteral("Horizontal Scale"));
    tabs->addTab(vertical, QStringLiteral("Vertical Scale"));
    // A page value other than 1 opens the horizontal tab. The index is set before the signal is
    // connected, so opening the sheet checks nothing.
    shownPage = page == 1 ? 1 : 0;
    tabs->setCurrentIndex(shownPage);
    // Leaving a page checks it; a page that fails keeps the sheet on it.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == shownPage)
            return;
        // currentChanged arrives when the tab has already switched, so the page to check is the
        // one in shownPage, not index, and a refusal has to switch back.
        CAxisScalePage* left = shownPage == 0 ? horizontal : vertical;
        if (!left->OnKillActive()) {
            const QSignalBlocker block(tabs);
            tabs->setCurrentIndex(shownPage);
            return;
        }
        shownPage = index;
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CScaleSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

int CScaleSheet::ActivePage() const {
    return shownPage;
}

void CScaleSheet::accept() {
    // The visible page goes first, so its message appears over its own fields; a failure ends here
    // with the sheet still open.
    CAxisScalePage* active = shownPage == 0 ? horizontal : vertical;
    if (!active->OnKillActive())
        return;
    // The other page was checked when it was left, or still shows what was loaded; its
    // edits are read again so that the applied scale is what both pages show.
    CAxisScalePage* other = shownPage == 0 ? vertical : horizontal;
    if (!other->OnKillActive()) {
        // The failing page is brought to the front. With the signal blocked the tab handler does
        // not check the active page a second time, and shownPage has to be updated by hand.
        const QSignalBlocker block(tabs);
        tabs->setCurrentIndex(shownPage == 0 ? 1 : 0);
        shownPage = tabs->currentIndex();
        return;
    }
    Apply();
    QDialog::accept();
}

void CScaleSheet::Apply() {
    int kind = 0, plotFormat = 0;
    chart.GetActiveTraceKindAndFormat(kind, plotFormat);
    const scaleui::SheetResult result =
        scaleui::ApplyPages(horizontal->Values(), horizontal->BaseUnit(), vertical->Values(),
                            vertical->BaseUnit(), plotFormat);
    chart.SetScale(result.scale);
    chart.SetXLogScale(result.logX);
    chart.SetYLogScale(result.logY);
}

bool CScaleSheet::Run(CPlotModel& chart, int& page, QWidget* parent) {
    CScaleSheet sheet(chart, page, parent);
    const bool ok = sheet.exec() == QDialog::Accepted;
    // The tab index goes back to the caller after Cancel as well as OK, so the next call can open
    // on the same tab.
    page = sheet.ActivePage();
    return ok;
}
