/*
 * Edits a sweep's values in a modal sheet and hands them back after OK. The constructor fills the
 * widgets from values_, and accept reads them into a copy, runs the page check and only then
 * replaces values_. SweepSheetInDialog wraps this as a callback of the kind EditSweep takes; when
 * the limits refuse the entries it is called again and builds a new dialog from them.
 */
#include "methods/probe/dialogs/ui/SweepSheetDialog.h"

#include "platform/operator/Operator.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <charconv>

namespace velloran::probe {
namespace {

QComboBox* UnitBox(const std::string& unit, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const char* u : kUnits)
        box->addItem(u);
    const int at = box->findText(QString::fromStdString(unit));
    // A unit not in the list falls back to Hz. The search is case-sensitive, so "kHz" does not
    // match "KHz".
    box->setCurrentIndex(at < 0 ? 0 : at);
    return box;
}

QString Text(double v) {
    return QString::number(v, 'g', 12);
}

// Accepts only text that is a number to its last character, so "20 GHz" fails, and takes a point,
// not a comma, in any locale. out may be changed even on failure.
bool Number(const QLineEdit* edit, double& out) {
    const std::string text = edit->text().trimmed().toStdString();
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

} // namespace

SweepSheetDialog::SweepSheetDialog(const std::string& caption, SweepPageValues values,
                                   QWidget* parent)
    : QDialog(parent), values_(std::move(values)) {
    setWindowTitle(QString::fromStdString(caption));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    start_ = new QLineEdit(Text(values_.start), this);
    startUnit_ = UnitBox(values_.startUnit, this);
    stop_ = new QLineEdit(Text(values_.stop), this);
    stopUnit_ = UnitBox(values_.stopUnit, this);
    points_ = new QSpinBox(this);
    // Set before the value, as the default range of 0 to 99 would clamp 101 points to 99. Zero and
    // negative counts can be entered, so SweepPageCheck is what refuses them.
    points_->setRange(-1000000, 1000000);
    points_->setValue(values_.points);
    average_ = new QSpinBox(this);
    average_->setRange(0, 1000000);
    average_->setValue(values_.average);
    // Both buttons share the dialog as parent, which makes them exclude each other.
    linear_ = new QRadioButton("Linear sweep", this);
    log_ = new QRadioButton("Log sweep", this);
    (values_.sweepType == 1 ? log_ : linear_)->setChecked(true);
    log_->setEnabled(values_.logAllowed);
    power_ = new QLineEdit(Text(values_.power), this);
    ifbw_ = new QLineEdit(Text(values_.ifBandwidth), this);
    powerCaption_ = new QLabel("Power", this);
    dbm_ = new QLabel("dBm", this);
    ifbwCaption_ = new QLabel("IFBW", this);
    hz_ = new QLabel("Hz", this);
    grid->addWidget(new QLabel("Start", this), 0, 0);
    grid->addWidget(start_, 0, 1);
    grid->addWidget(startUnit_, 0, 2);
    grid->addWidget(new QLabel("Stop", this), 1, 0);
    grid->addWidget(stop_, 1, 1);
    grid->addWidget(stopUnit_, 1, 2);
    grid->addWidget(new QLabel("Points", this), 2, 0);
    grid->addWidget(points_, 2, 1);
    grid->addWidget(new QLabel("Average", this), 3, 0);
    grid->addWidget(average_, 3, 1);
    grid->addWidget(linear_, 4, 0);
    grid->addWidget(log_, 4, 1);
    grid->addWidget(powerCaption_, 5, 0);
    grid->addWidget(power_, 5, 1);
    grid->addWidget(dbm_, 5, 2);
    grid->addWidget(ifbwCaption_, 6, 0);
    grid->addWidget(ifbw_, 6, 1);
    grid->addWidget(hz_, 6, 2);
    // Power and bandwidth only where the analyzer takes them.
    for (QWidget* w : {static_cast<QWidget*>(power_), static_cast<QWidget*>(ifbw_),
                       static_cast<QWidget*>(powerCaption_), static_cast<QWidget*>(dbm_),
                       static_cast<QWidget*>(ifbwCaption_), static_cast<QWidget*>(hz_)}) {
        // Hidden fields keep their text, but Read skips them when showPower is false.
        w->setVisible(values_.showPower);
        w->setEnabled(values_.showPower);
    }
    outer->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

bool SweepSheetDialog::Read(SweepPageValues& v) const {
    // v may be partly written when this returns false, so the caller passes a copy.
    if (!Number(start_, v.start) || !Number(stop_, v.stop))
        return false;
    // Without these fields v keeps the power and bandwidth it came with.
    if (values_.showPower && (!Number(power_, v.power) || !Number(ifbw_, v.ifBandwidth)))
        return false;
    v.startUnit = startUnit_->currentText().toStdString();
    v.stopUnit = stopUnit_->currentText().toStdString();
    v.points = points_->value();
    v.average = average_->value();
    v.sweepType = log_->isChecked() ? 1 : 0;
    return true;
}

void SweepSheetDialog::accept() {
    // Starts from values_ so that fields without a widget, such as reserved, pass through
    // unchanged.
    SweepPageValues v = values_;
    if (!Read(v)) {
        op::Current().MessageBox("Please enter a number.", "Setup", op::kOk | op::kIconExclamation);
        return;
    }
    // Covers only the page's own rules; EditSweep checks the analyzer limits after the dialog has
    // closed.
    if (const auto message = SweepPageCheck(v)) {
        op::Current().MessageBox(*message, "Setup", op::kOk | op::kIconExclamation);
        return;
    }
    values_ = v;
    QDialog::accept();
}

ShowSweepSheet SweepSheetInDialog(QWidget* parent) {
    return [parent](const std::string& caption, SweepPageValues& values) {
        SweepSheetDialog dialog(caption, values, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Reached only after OK, so Cancel leaves the caller's values as they were.
        values = dialog.Values();
        return true;
    };
}

} // namespace velloran::probe
