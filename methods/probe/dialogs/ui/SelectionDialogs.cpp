/*
 * Puts Qt widgets around the selection rules and the twin lead values. Each dialog fills its
 * widgets in the constructor and copies them back in accept, so results are meant to be read after
 * OK. The module dialog also passes its current row to the rules before a new detection and
 * redraws the list from them.
 */
#include "methods/probe/dialogs/ui/SelectionDialogs.h"

#include "methods/probe/channel/VexaModule.h"

#include <QComboBox>
#include <algorithm>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velloran::probe {
namespace {

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // accept is virtual, so OK reaches the override of the dialog passed in.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QDoubleSpinBox* Number(double value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    // Decimals and range go before the value, since setValue rounds and clamps to them: the
    // default maximum of 99.99 would cut 250 short, and 0.12346 is held as 0.1235.
    box->setDecimals(4);
    box->setRange(0.0, 1e9);
    box->setValue(value);
    return box;
}

} // namespace

SelectProbeDialog::SelectProbeDialog(int portCount, int currentPort, QWidget* parent)
    : QDialog(parent), rules_(portCount, currentPort), ports_(new QComboBox(this)) {
    setWindowTitle("Select Port");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Select probe at port", this));
    layout->addWidget(ports_);
    layout->addWidget(OkCancel(this));
    // Brings the port into range before the combo box takes the selection.
    rules_.Initialise();
    for (const std::string& item : rules_.Items())
        ports_->addItem(QString::fromStdString(item));
    ports_->setCurrentIndex(rules_.Selection());
}

void SelectProbeDialog::accept() {
    // The combo index is 0-based and ChosenPort adds 1, so the third entry gives port 3.
    rules_.Choose(ports_->currentIndex());
    QDialog::accept();
}

SelectVexaDialog::SelectVexaDialog(SelectVexaRules rules, QWidget* parent)
    : QDialog(parent), rules_(std::move(rules)), list_(new QListWidget(this)),
      detect_(new QPushButton("&Detect Connected Vexas", this)) {
    setWindowTitle("Select Vexa Module");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Select a Vexa module for this probe:", this));
    layout->addWidget(list_);
    layout->addWidget(detect_);
    layout->addWidget(OkCancel(this));
    connect(detect_, &QPushButton::clicked, this, [this] {
        // The clicked row is known only to the widget, so it is stored first; otherwise Detect
        // would keep an older choice.
        rules_.Choose(list_->currentRow());
        rules_.Detect();
        Show();
    });
    rules_.Initialise();
    Show();
}

void SelectVexaDialog::Show() {
    list_->clear();
    for (const std::string& item : rules_.Items())
        list_->addItem(QString::fromStdString(item));
    // An empty list gives -1, which means no current row.
    list_->setCurrentRow(rules_.Selection());
}

void SelectVexaDialog::accept() {
    rules_.Choose(list_->currentRow());
    QDialog::accept();
}

bool ChooseVexaModuleInDialog(const std::string& current, int& chosen, QWidget* parent) {
    SelectVexaDialog dialog(SelectVexaRules(current, &CVexaModule::CountModules,
                                            &CVexaModule::GetModuleText, &CVexaModule::ModuleCount),
                            parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Written only after OK, so Cancel leaves the caller's value. If module 0 has no text but
    // module 1 does, the first row yields 1.
    chosen = dialog.ChosenIndex();
    return true;
}

TwinConfigDialog::TwinConfigDialog(TwinLeadValues values, QWidget* parent)
    : QDialog(parent), values_(values) {
    setWindowTitle("Twin Lead Configuration");
    auto* layout = new QVBoxLayout(this);
    // Radio buttons with one parent exclude each other, so the box makes the four units a single
    // choice.
    auto* unitsBox = new QGroupBox(this);
    auto* unitsLayout = new QVBoxLayout(unitsBox);
    for (int i = 0; i < 4; ++i) {
        units_[i] = new QRadioButton(kTwinUnits[i], unitsBox);
        unitsLayout->addWidget(units_[i]);
    }
    // Out-of-range units move to the nearest button: 7 checks the last one, index 3.
    units_[std::clamp(values_.units, 0, 3)]->setChecked(true);
    layout->addWidget(unitsBox);
    auto* form = new QFormLayout;
    diameter_ = Number(values_.diameter, this);
    spacing_ = Number(values_.spacing, this);
    depth_ = Number(values_.depth, this);
    load_ = Number(values_.load, this);
    form->addRow("Conductor diameter", diameter_);
    form->addRow("Maximum spacing", spacing_);
    form->addRow("Insertion depth", depth_);
    form->addRow("ohms (needed if using load/air/short cal", load_);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

void TwinConfigDialog::accept() {
    for (int i = 0; i < 4; ++i)
        if (units_[i]->isChecked())
            values_.units = i;
    values_.diameter = diameter_->value();
    values_.spacing = spacing_->value();
    values_.depth = depth_->value();
    values_.load = load_->value();
    QDialog::accept();
}

} // namespace velloran::probe
