/*
 * Connects the wizard's page rules to Qt widgets. On showing, a page first registers with the
 * dialog, then lets its rule prepare, then copies the rule's values into the controls; the cal set
 * and time domain pages copy them back on Next before the rule decides whether the page may be
 * left. Button flags travel the other way, from the rule through the dialog to SetButtons, and
 * QWizard learns of them through isComplete.
 */
#include "methods/arch/wizard/ui/ArchWizardPages.h"

#include "methods/arch/wizard/ui/ArchWizardDialog.h"
#include "methods/arch/wizard/ui/WizardInputHold.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace velloran::arch::ui {
namespace cw = velloran::calwizard;

void ArchWizardPage::SetButtons(int buttons) {
    buttons_ = buttons;
    setFinalPage((buttons & cw::kFinish) != 0);
    // Emitted after buttons_ is stored, because QWizard answers the signal by asking isComplete
    // again.
    emit completeChanged();
}

void ArchWizardPage::BecomeActive() {
    if (auto* dialog = dynamic_cast<ArchWizardDialog*>(wizard()))
        dialog->SetActivePage(this);
}

bool ArchWizardPage::isComplete() const {
    // QWizard has one completeness state for Next and Finish, so either flag enables the forward
    // button. buttons_ starts at 0, which blocks the page until its rule has spoken.
    return (buttons_ & (cw::kNext | cw::kFinish)) != 0;
}

CalSetPageWidget::CalSetPageWidget(ArchCalSetPage& rule, QWidget* parent)
    : ArchWizardPage(parent), rule_(rule) {
    setTitle("Cal Set");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString(rule.instruction), this));
    layout->addWidget(new QLabel(QString::fromStdString(rule.message), this));
    list_ = new QComboBox(this);
    layout->addWidget(list_);
    calWizard_ = new QPushButton("Cal Wizard", this);
    interpolation_ = new QCheckBox("Interpolation On", this);
    layout->addWidget(calWizard_);
    layout->addWidget(interpolation_);
}

void CalSetPageWidget::initializePage() {
    // Has to precede OnSetActive: buttons the rule sets there go to whichever page is registered
    // as active.
    BecomeActive();
    rule_.OnSetActive();
    // Going Back and then Next initialises the page again; without clearing, each visit would
    // append the cal sets once more.
    list_->clear();
    for (const std::string& item : rule_.calSets)
        list_->addItem(QString::fromStdString(item));
    // Set after filling, since the first addItem to an empty combo box selects index 0 by itself.
    list_->setCurrentIndex(rule_.selectedIndex);
    calWizard_->setVisible(rule_.namedCalSetControlsVisible);
    interpolation_->setVisible(rule_.namedCalSetControlsVisible);
}

bool CalSetPageWidget::validatePage() {
    // Handed over before the rule judges it; -1 when nothing is selected. A false from the rule
    // keeps the wizard on this page.
    rule_.selectedIndex = list_->currentIndex();
    return rule_.OnWizardNext();
}

TimeDomainPageWidget::TimeDomainPageWidget(cw::CTimeDomainParameters& rule,
                                           std::function<bool()> leave, QWidget* parent)
    : ArchWizardPage(parent), rule_(rule), leave_(std::move(leave)) {
    setTitle("Set time domain parameters");
    auto* form = new QFormLayout(this);
    const char* labels[] = {"Search start (ns)", "Search stop (ns)", "Gate span (ns)"};
    for (int i = 0; i < 3; ++i) {
        edits_[i] = new QLineEdit(this);
        form->addRow(labels[i], edits_[i]);
    }
    shapes_ = new QComboBox(this);
    for (const char* name : cw::CTimeDomainParameters::GateShapeNames())
        shapes_->addItem(name);
    form->addRow("Gate shape", shapes_);
}

void TimeDomainPageWidget::initializePage() {
    BecomeActive();
    rule_.OnSetActive();
    edits_[0]->setText(QString::fromStdString(rule_.edits.searchStart));
    edits_[1]->setText(QString::fromStdString(rule_.edits.searchStop));
    edits_[2]->setText(QString::fromStdString(rule_.edits.gateSpan));
    shapes_->setCurrentIndex(rule_.edits.shapeIndex);
}

bool TimeDomainPageWidget::validatePage() {
    rule_.edits.searchStart = edits_[0]->text().toStdString();
    rule_.edits.searchStop = edits_[1]->text().toStdString();
    rule_.edits.gateSpan = edits_[2]->text().toStdString();
    rule_.edits.shapeIndex = shapes_->currentIndex();
    // The callback reads the rule's edits, so they are stored above first. It takes the place of
    // OnKillActive, which is not called here as well.
    if (leave_)
        return leave_();
    rule_.OnKillActive();
    return true;
}

StandardPageWidget::StandardPageWidget(ArchStandardPage& rule, const char* title, bool withSkip,
                                       QWidget* parent)
    : ArchWizardPage(parent), rule_(rule) {
    setTitle(title);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(QString::fromStdString(rule.text), this);
    text_->setWordWrap(true);
    layout->addWidget(text_);
    measure_ = new QPushButton(QString::fromStdString(rule.measureText), this);
    layout->addWidget(measure_);
    connect(measure_, &QPushButton::clicked, this, [this] {
        // Stays disabled until Refresh takes the state the rule ended in, whether the measurement
        // succeeded or not.
        measure_->setEnabled(false);
        {
            // The measurement serves the windows; the wizard takes no input until it ends.
            const WizardInputHold hold(window());
            rule_.OnMeasure();
        }
        // The status window took the focus while it stood.
        if (window()->isVisible())
            window()->activateWindow();
        Refresh();
    });
    if (withSkip) {
        skip_ = new QPushButton("Skip", this);
        layout->addWidget(skip_);
        connect(skip_, &QPushButton::clicked, this, [this] {
            // The cast is unchecked, so withSkip may be true only when the rule really is a
            // CMeasureEmpty.
            static_cast<CMeasureEmpty&>(rule_).OnSkip();
            Refresh();
        });
    }
}

void StandardPageWidget::initializePage() {
    BecomeActive();
    rule_.OnSetActive();
    Refresh();
}

// Renews the Measure button alone; the text label keeps what the constructor read from the rule.
void StandardPageWidget::Refresh() {
    measure_->setText(QString::fromStdString(rule_.measureText));
    measure_->setEnabled(rule_.measureEnabled);
}

} // namespace velloran::arch::ui
