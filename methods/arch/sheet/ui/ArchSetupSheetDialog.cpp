/*
 * Presents an ArchSetupSheet as a tabbed dialog and carries values between its page rules and the
 * Qt controls. Compose builds the pages for one sheet and keeps a bare pointer to it, so the sheet
 * has to outlive the dialog's use of it. On a tab change, LeavePage writes the old page's controls
 * into the sheet and asks its rule, then ShowPage fills the new page from the sheet; OK goes
 * through LeavePage too. Values reach the sheet as pages are left, so a later Cancel does not take
 * them back.
 */
#include "methods/arch/sheet/ui/ArchSetupSheetDialog.h"

#include "platform/operator/Operator.h"
#include "platform/text/Printf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velloran::arch::ui {
namespace {

const char* const kUnits[] = {"Hz", "KHz", "MHz", "GHz"};

// Ten significant digits without trailing zeros: 2.50 shows as "2.5". TakeSweep reads this text
// back, so further digits are lost on the way.
QString Number(double v) {
    return QString::fromStdString(velloran::text::Sprintf("%.10g", v));
}

// Empty or unreadable text counts as 0, which leaves it to the page's rule to refuse it. Parsing
// follows the C locale: " 12.5 " gives 12.5, but "12,5" gives 0.
double NumberOf(const QLineEdit* edit) {
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// The match is exact and case-sensitive: "GHz" selects index 3, while an unknown or empty unit
// falls back to index 0, "Hz".
void SelectUnit(QComboBox* list, const std::string& unit) {
    const int i = list->findText(QString::fromStdString(unit));
    list->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace

ArchSetupSheetDialog::ArchSetupSheetDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ArchSetupSheet::kTitle);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { PressOk(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Qt reports the change after the new tab is already current, so the page being left is known
    // only from shown_. Before the first Compose there is no sheet to ask.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (sheet_ == nullptr || index == shown_)
            return;
        const int left = shown_;
        if (left >= 0 && !LeavePage(left)) {
            // Going back is a tab change as well; blocking the signal keeps this handler from
            // being entered again.
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(left);
            return;
        }
        ShowPage(index);
    });
}

QWidget* ArchSetupSheetDialog::BuildBandPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel("Name            Type              Frequency range", page));
    bandList_ = new QListWidget(page);
    layout->addWidget(bandList_);
    auto* group = new QGroupBox("Set to nominal:", page);
    auto* boxes = new QVBoxLayout(group);
    startStop_ = new QCheckBox("Start/Stop freq.", group);
    cutoff_ = new QCheckBox("Cut-off freq.", group);
    airGap_ = new QCheckBox("Air gap parms.", group);
    for (QCheckBox* box : {startStop_, cutoff_, airGap_}) {
        box->setChecked(true);
        boxes->addWidget(box);
    }
    layout->addWidget(group);
    apply_ = new QPushButton("Apply", page);
    layout->addWidget(apply_);
    // Apply changes the sheet's sweep, so the controls on the sweep tab are refilled at once;
    // edits made there were already taken when that tab was left. Without a selected band,
    // currentRow() passes -1.
    connect(apply_, &QPushButton::clicked, this, [this] {
        sheet_->lookup.setStartStop = startStop_->isChecked();
        sheet_->lookup.Apply(bandList_->currentRow(), sheet_->sweep);
        FillSweep();
    });
    return page;
}

QWidget* ArchSetupSheetDialog::BuildPortsPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (int k = 0; k < 2; ++k) {
        // Entries start at port 1, so the list index is the port number less one. The lists exist
        // only for a sheet with hasPortsPage, which ShowPage and LeavePage check before touching
        // them.
        portLists_[k] = new QComboBox(page);
        for (int p = 1; p <= sheet_->values.analyzerPorts; ++p)
            portLists_[k]->addItem(QString("Port %1").arg(p));
        form->addRow(k == 0 ? "Port 1" : "Port 2", portLists_[k]);
    }
    return page;
}

QWidget* ArchSetupSheetDialog::BuildSweepPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // Takes the member pointers by reference so that one helper creates both the start and the
    // stop controls; addRow adopts the returned layout.
    auto row = [page](QLineEdit*& edit, QComboBox*& unit) {
        auto* box = new QHBoxLayout;
        edit = new QLineEdit(page);
        unit = new QComboBox(page);
        for (const char* u : kUnits)
            unit->addItem(u);
        box->addWidget(edit);
        box->addWidget(unit);
        return box;
    };
    form->addRow("Start", row(start_, startUnit_));
    form->addRow("Stop", row(stop_, stopUnit_));
    points_ = new QLineEdit(page);
    form->addRow("Points", points_);
    // Both buttons share the page as parent, which makes them exclusive: checking one clears the
    // other.
    linear_ = new QRadioButton("Linear sweep", page);
    log_ = new QRadioButton("Log sweep", page);
    form->addRow(linear_);
    form->addRow(log_);
    power_ = new QLineEdit(page);
    ifbw_ = new QLineEdit(page);
    powerLabel_ = new QLabel("Power (dBm)", page);
    ifbwLabel_ = new QLabel("IFBW (Hz)", page);
    form->addRow(powerLabel_, power_);
    form->addRow(ifbwLabel_, ifbw_);
    average_ = new QLineEdit(page);
    form->addRow("Average", average_);
    // clicked comes only from the operator, unlike toggled, so FillSweep can check the button
    // without the rule being asked.
    connect(log_, &QRadioButton::clicked, this, [this] {
        if (const auto refused = sheet_->sweep.OnLogSweep()) {
            velloran::op::Current().MessageBox(refused->text, refused->caption, velloran::op::kOk);
            linear_->setChecked(true);
        }
    });
    return page;
}

void ArchSetupSheetDialog::Compose(ArchSetupSheet& sheet) {
    sheet_ = &sheet;
    shown_ = -1;
    // Removing and adding tabs moves the current index; unblocked, the handler would run on
    // half-built pages.
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0) {
        QWidget* w = tabs_->widget(0);
        // removeTab only detaches the page, so it is deleted here, along with the controls the
        // member pointers named.
        tabs_->removeTab(0);
        delete w;
    }
    // The order fixes the indices ShowPage and LeavePage go by: bands 0, ports 1 when present, and
    // the sweep last, at 1 or 2.
    tabs_->addTab(BuildBandPage(), "Lookup table");
    if (sheet.hasPortsPage)
        tabs_->addTab(BuildPortsPage(), "Select Ports");
    tabs_->addTab(BuildSweepPage(), "Set Frequency");
    tabs_->setCurrentIndex(sheet.startPage);
    // Called directly because the blocked signal cannot do it.
    ShowPage(sheet.startPage);
}

void ArchSetupSheetDialog::ShowPage(int index) {
    shown_ = index;
    if (index == 0) {
        sheet_->lookup.OnSetActive();
        bandList_->clear();
        for (const std::string& line : sheet_->lookup.list)
            bandList_->addItem(QString::fromStdString(line));
        for (QCheckBox* box : {cutoff_, airGap_}) {
            box->setChecked(false);
            box->setEnabled(false);
            box->setVisible(sheet_->lookup.cutoffAndAirGapVisible);
        }
    } else if (sheet_->hasPortsPage && index == 1) {
        portLists_[0]->setCurrentIndex(sheet_->ports.index1);
        portLists_[1]->setCurrentIndex(sheet_->ports.index2);
    } else {
        // The rule runs first, since it may change the values and flags that FillSweep reads.
        sheet_->sweep.OnSetActive();
        FillSweep();
    }
}

void ArchSetupSheetDialog::FillSweep() {
    const ArchSweepPage& s = sheet_->sweep;
    start_->setText(Number(s.startValue));
    stop_->setText(Number(s.stopValue));
    SelectUnit(startUnit_, s.startUnit);
    SelectUnit(stopUnit_, s.stopUnit);
    points_->setText(QString::number(s.numPoints));
    (s.sweepType == 1 ? log_ : linear_)->setChecked(true);
    log_->setEnabled(s.logSweepEnabled);
    power_->setText(Number(s.sourcePower));
    ifbw_->setText(Number(s.ifBandwidth));
    average_->setText(Number(s.averageCount));
    // The element type is spelled out because edits and labels share only a base class, which a
    // plain braced list cannot deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{power_, ifbw_, powerLabel_, ifbwLabel_}) {
        w->setVisible(s.ifbwPowerVisible);
        w->setEnabled(s.ifbwPowerVisible);
    }
}

void ArchSetupSheetDialog::TakeSweep() {
    ArchSweepPage& s = sheet_->sweep;
    s.startValue = NumberOf(start_);
    s.stopValue = NumberOf(stop_);
    s.startUnit = startUnit_->currentText().toStdString();
    s.stopUnit = stopUnit_->currentText().toStdString();
    // The fraction is cut off: "201.7" becomes 201.
    s.numPoints = static_cast<int>(NumberOf(points_));
    s.sweepType = log_->isChecked() ? 1 : 0;
    // Hidden controls are not read back, so the sheet keeps its own power and bandwidth.
    if (s.ifbwPowerVisible) {
        s.sourcePower = NumberOf(power_);
        s.ifBandwidth = NumberOf(ifbw_);
    }
    s.averageCount = NumberOf(average_);
}

// The controls are stored before the rule is asked, so a refused page has already changed the
// sheet. The band page has nothing to store and can always be left.
bool ArchSetupSheetDialog::LeavePage(int index) {
    std::optional<PageMessage> refused;
    if (sheet_->hasPortsPage && index == 1) {
        sheet_->ports.index1 = portLists_[0]->currentIndex();
        sheet_->ports.index2 = portLists_[1]->currentIndex();
        refused = sheet_->ports.CheckLeave();
    } else if (index == sheet_->SweepPageIndex()) {
        TakeSweep();
        refused = sheet_->sweep.CheckLeave();
    }
    if (!refused)
        return true;
    velloran::op::Current().MessageBox(refused->text, refused->caption, velloran::op::kOk);
    return false;
}

bool ArchSetupSheetDialog::PressOk() {
    if (sheet_ == nullptr || !LeavePage(tabs_->currentIndex()))
        return false;
    // Recorded only once the page has let go, so that the sheet knows which tab OK was pressed on.
    sheet_->activePage = tabs_->currentIndex();
    accept();
    return true;
}

int ArchSetupSheetDialog::Run(ArchSetupSheet& sheet) {
    Compose(sheet);
    return exec() == QDialog::Accepted ? kSheetOk : kSheetCancel;
}

} // namespace velloran::arch::ui
