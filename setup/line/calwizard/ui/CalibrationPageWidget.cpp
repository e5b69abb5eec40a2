/*
 * Puts a calibration page into a Qt wizard page: it builds the controls for the page type held in
 * the variant, shows the page's state and carries the operator's input back. Build runs once from
 * the constructor; initializePage then activates the page and calls Refresh, which copies from
 * page to controls. validatePage copies the other way and decides whether the wizard may move on.
 * Button clicks call the page's handlers directly, and the buttons those handlers ask for come
 * back through SetButtons and drive isComplete.
 */
#include "setup/line/calwizard/ui/CalibrationPageWidget.h"

#include "setup/line/calwizard/CalToModify.h"
#include "setup/line/calwizard/MeasureEmpty.h"
#include "setup/line/calwizard/MeasurePlate.h"
#include "setup/line/calwizard/SaveCalibration.h"
#include "setup/line/calwizard/SwissTo12MeasureStds.h"
#include "setup/line/calwizard/TimeDomainParameters.h"
#include "setup/line/calwizard/ui/CalibrationPropertySheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <type_traits>

namespace velloran::calwizardui {
namespace wiz = velloran::calwizard;

namespace {
// The unit buttons left to right, in the order of the length-unit index.
constexpr const char* kUnitNames[4] = {"inch", "mil", "cm", "mm"};

// get_if yields the address of the stored pointer, or null when the variant holds another type.
// The result is therefore null for a different page type and also for a stored null pointer, which
// lets the callers use it as the condition of an if chain.
template <class T> T* As(const wiz::CalibrationPage& page) {
    T* const* p = std::get_if<T*>(&page);
    return p != nullptr ? *p : nullptr;
}
} // namespace

// page_ and last_ are set before Build because Build picks its branch from page_. The widget keeps
// the bare pointer and its click handlers capture it, so the page object has to outlive the
// widget.
CalibrationPageWidget::CalibrationPageWidget(wiz::CalibrationPage page, bool last, QWidget* parent)
    : QWizardPage(parent), page_(page), last_(last) {
    Build();
}

// The members are shared between page types: edits_[0] is the search start, the plate thickness or
// the description, and list_ holds cal sets, gate shapes or locations. Refresh and validatePage
// rely on the same assignment for each type, so a change to a control here has to be carried
// through to both.
void CalibrationPageWidget::Build() {
    auto* layout = new QVBoxLayout(this);
    if (auto* p = As<wiz::CCalToModify>(page_)) {
        setTitle("Cal Set");
        label_ = new QLabel(QString::fromStdString(p->instruction), this);
        label_->setWordWrap(true);
        message_ = new QLabel(QString::fromStdString(p->message), this);
        message_->setObjectName(QStringLiteral("message"));
        message_->setWordWrap(true);
        auto* group = new QGroupBox("Description :GUID", this);
        list_ = new QComboBox(group);
        (new QVBoxLayout(group))->addWidget(list_);
        measure_ = new QPushButton("Cal Wizard", this);
        check_ = new QCheckBox("&Interpolation On", this);
        layout->addWidget(label_);
        layout->addWidget(message_);
        layout->addWidget(group);
        layout->addWidget(measure_);
        layout->addWidget(check_);
        // The selection and the check box are stored in the page before OnCalWizard, so the
        // handler works with what the operator sees. Refresh afterwards rebuilds the list from the
        // page, and without the copy it would put back the older selection.
        connect(measure_, &QPushButton::clicked, this, [this, p] {
            p->selectedIndex = list_->currentIndex();
            p->interpolationOn = check_->isChecked();
            p->OnCalWizard();
            Refresh();
        });
    } else if (As<wiz::CTimeDomainParameters>(page_) != nullptr) {
        setTitle("Set time domain parameters");
        form_ = new QFormLayout;
        const char* labels[] = {"Search Start Time", "Search Stop Time", "Gate Span",
                                "Test Set Start Time"};
        // The index i is both the edit's place in edits_ and its row in the form. Refresh hides
        // the test-set start by row number 3, so a row inserted before it would make the wrong one
        // disappear.
        for (int i = 0; i < 4; ++i) {
            // Each time is typed in nanoseconds, as its unit beside it says.
            auto* row = new QHBoxLayout;
            edits_[i] = new QLineEdit(this);
            auto* unit = new QLabel("n sec", this);
            unit->setObjectName(QStringLiteral("unit%1").arg(i));
            row->addWidget(edits_[i]);
            row->addWidget(unit);
            form_->addRow(labels[i], row);
        }
        list_ = new QComboBox(this);
        for (const char* name : wiz::CTimeDomainParameters::GateShapeNames()) {
            list_->addItem(name);
        }
        form_->addRow("Gate Shape", list_);
        layout->addLayout(form_);
    } else if (auto* p = As<wiz::CMeasurePlate>(page_)) {
        setTitle(" Measure Plate");
        edits_[0] = new QLineEdit(this);
        measure_ = new QPushButton("Measure", this);
        second_ = new QPushButton("Omit Isolation", this);
        layout->addWidget(
            new QLabel("Place the metal plate in the fixture and press the button below.", this));
        auto* thickness = new QHBoxLayout;
        thickness->addWidget(new QLabel("Metal plate thickness", this));
        thickness->addWidget(edits_[0]);
        // The unit is the sample holder's: shown, not chosen here.
        auto* units = new QGroupBox("units", this);
        auto* unitRow = new QHBoxLayout(units);
        for (int i = 0; i < 4; ++i) {
            units_[i] = new QRadioButton(QString::fromLatin1(kUnitNames[i]), units);
            units_[i]->setEnabled(false);
            unitRow->addWidget(units_[i]);
        }
        thickness->addWidget(units);
        layout->addLayout(thickness);
        auto* note = new QLabel("Note: the plate thickness becomes the sample holder length; its "
                                "unit is the one selected for the sample holder.",
                                this);
        note->setWordWrap(true);
        layout->addWidget(note);
        layout->addWidget(measure_);
        layout->addWidget(second_);
        // The button is enabled again whether or not the measurement succeeded, so a refused one
        // can be repeated. The result can be ignored here: MeasureRawStandard has already told the
        // operator, and measureText changes on success alone. By the time the text is set,
        // OnMeasure may already have moved the wizard on; the new text is then there for a return
        // to this page.
        connect(measure_, &QPushButton::clicked, this, [this, p] {
            measure_->setEnabled(false);
            p->OnMeasure();
            measure_->setEnabled(true);
            measure_->setText(p->measureText);
        });
        // Omitting leaves measureText alone, so the measure button needs no update.
        connect(second_, &QPushButton::clicked, this, [p] { p->OnOmitIsolation(); });
    } else if (auto* p = As<wiz::CMeasureEmpty>(page_)) {
        setTitle("Measure Empty Fixture");
        layout->addWidget(new QLabel("Close the empty fixture and press the button below.", this));
        measure_ = new QPushButton("Measure", this);
        layout->addWidget(measure_);
        connect(measure_, &QPushButton::clicked, this, [this, p] {
            measure_->setEnabled(false);
            p->OnMeasure();
            measure_->setEnabled(true);
            measure_->setText(p->measureText);
        });
    } else if (auto* p = As<wiz::CSwissTo12MeasureStds>(page_)) {
        setTitle("Measure Standards");
        layout->addWidget(new QLabel("Close the empty fixture and press the button below.", this));
        measure_ = new QPushButton("Measure Empty ", this);
        layout->addWidget(measure_);
        layout->addWidget(
            new QLabel("Place the metal plate in the fixture and press the button below.", this));
        second_ = new QPushButton("Measure Plate", this);
        layout->addWidget(second_);
        // Each of the two buttons is disabled during its own measurement only and takes its own
        // text, so re-measuring one standard does not alter the other's button.
        connect(measure_, &QPushButton::clicked, this, [this, p] {
            measure_->setEnabled(false);
            p->OnMeasureEmpty();
            measure_->setEnabled(true);
            measure_->setText(p->emptyText);
        });
        connect(second_, &QPushButton::clicked, this, [this, p] {
            second_->setEnabled(false);
            p->OnMeasurePlate();
            second_->setEnabled(true);
            second_->setText(p->plateText);
        });
    } else if (As<wiz::CSaveCalibration>(page_) != nullptr) {
        setTitle("Description");
        label_ = new QLabel(this);
        edits_[0] = new QLineEdit(this);
        // Longer names would be cut silently on their way to the analyzer.
        edits_[0]->setMaxLength(wiz::CSaveCalibration::kMaxNameLength);
        list_ = new QComboBox(this);
        // The list position is the location index: eight entries, 0 to 7, matching the range
        // TakeDescription accepts.
        for (int i = 0; i < 8; ++i) {
            list_->addItem(QString::fromStdString(wiz::CSaveCalibration::LocationName(i)));
        }
        layout->addWidget(label_);
        layout->addWidget(edits_[0]);
        layout->addWidget(list_);
    }
}

// completeChanged makes QWizard ask isComplete again. Without the signal the wizard's Next or
// Finish button would keep its old state after a measurement.
void CalibrationPageWidget::SetButtons(int buttons) {
    buttons_ = buttons;
    emit completeChanged();
}

// The page is complete when Next or Finish is among the requested buttons. For example, kBack
// alone is 1, and 1 & 6 is 0, so the operator cannot go on; kBack | kNext is 3, and 3 & 6 is 2, so
// he can. The kBack bit has no effect here.
bool CalibrationPageWidget::isComplete() const {
    return (buttons_ & (wiz::kNext | wiz::kFinish)) != 0;
}

// An id of -1 tells QWizard that no page follows, which makes it offer Finish in place of Next.
int CalibrationPageWidget::nextId() const {
    return last_ ? -1 : QWizardPage::nextId();
}

// The sheet is told the active page before OnSetActive, because that handler already sets the
// wizard buttons. Refresh comes last, since OnSetActive may fill the texts and flags it displays.
// Under a wizard of another class the cast gives null and the first step is skipped.
void CalibrationPageWidget::initializePage() {
    if (auto* sheet = dynamic_cast<CCalibrationPropertySheet*>(wizard())) {
        sheet->SetActivePage(this);
    }
    // The generic lambda is compiled for each type in the variant, so a page type added there must
    // have an OnSetActive.
    std::visit([](auto* p) { p->OnSetActive(); }, page_);
    Refresh();
}

// Copies from page to controls and replaces unsaved input, so whoever calls it has to store the
// controls first if they matter. The two pages that have just measuring buttons have no branch,
// because their click handlers set the button texts themselves.
void CalibrationPageWidget::Refresh() {
    if (auto* p = As<wiz::CCalToModify>(page_)) {
        // The index is set after the refill because clearing drops the selection and adding the
        // first entry to an empty combo box selects it. An index of -1 then shows no selection.
        list_->clear();
        for (const std::string& name : p->calSets) {
            list_->addItem(QString::fromStdString(name));
        }
        list_->setCurrentIndex(p->selectedIndex);
        label_->setText(QString::fromStdString(p->instruction));
        message_->setText(QString::fromStdString(p->message));
        measure_->setVisible(p->interpolationVisible);
        measure_->setEnabled(p->calWizardEnabled);
        check_->setVisible(p->interpolationVisible);
        check_->setChecked(p->interpolationOn);
    } else if (auto* p = As<wiz::CTimeDomainParameters>(page_)) {
        edits_[0]->setText(QString::fromStdString(p->edits.searchStart));
        edits_[1]->setText(QString::fromStdString(p->edits.searchStop));
        edits_[2]->setText(QString::fromStdString(p->edits.gateSpan));
        edits_[3]->setText(QString::fromStdString(p->edits.testSetStart));
        // The test-set start row (label, edit and unit) shows only where the caller asks.
        form_->setRowVisible(3, p->edits.testSetStartVisible);
        list_->setCurrentIndex(p->edits.shapeIndex);
    } else if (auto* p = As<wiz::CMeasurePlate>(page_)) {
        edits_[0]->setText(QString::number(p->plateThickness, 'g', 10));
        second_->setVisible(p->omitShown);
        // Exclusive radio buttons cannot all be cleared while exclusive.
        for (QRadioButton* unit : units_) {
            unit->setAutoExclusive(false);
            unit->setChecked(false);
        }
        // A lengthUnit of 2 checks "cm", and -1 checks none.
        for (int i = 0; i < 4; ++i) {
            units_[i]->setChecked(i == p->lengthUnit);
            units_[i]->setAutoExclusive(true);
        }
    } else if (auto* p = As<wiz::CSaveCalibration>(page_)) {
        label_->setText(QString::fromStdString(p->label));
        edits_[0]->setText(QString::fromStdString(p->editText));
        // Either the edit or the list is visible, but both are filled, because validatePage reads
        // both back whatever the mode.
        edits_[0]->setVisible(p->descriptionMode);
        list_->setVisible(!p->descriptionMode);
        list_->setCurrentIndex(p->locationIndex);
    }
}

// QWizard calls this on Next and Finish, and false keeps the page open. Input is stored in the
// page object before its handler runs, since the handlers know nothing of the controls.
bool CalibrationPageWidget::validatePage() {
    if (auto* p = As<wiz::CCalToModify>(page_)) {
        p->selectedIndex = list_->currentIndex();
        p->interpolationOn = check_->isChecked();
        if (plain_) {
            p->OnKillActive(); // OK leaves the page as Next does: the check box is kept
            return p->AcceptSelection();
        }
        return p->OnWizardNext();
    }
    // The texts must be in edits before OnKillActive, which parses them from there. Text that is
    // not a number does not hold the page; ParseTime makes it 0.
    if (auto* p = As<wiz::CTimeDomainParameters>(page_)) {
        p->edits.searchStart = edits_[0]->text().toStdString();
        p->edits.searchStop = edits_[1]->text().toStdString();
        p->edits.gateSpan = edits_[2]->text().toStdString();
        p->edits.testSetStart = edits_[3]->text().toStdString();
        p->edits.shapeIndex = list_->currentIndex();
        p->OnKillActive();
        return true;
    }
    if (auto* p = As<wiz::CMeasurePlate>(page_)) {
        bool ok = false;
        // Text that does not parse, such as "2,5" or an empty edit, leaves the previous thickness
        // in place. It does not hold the page either, as the measured flag alone decides that.
        const double thickness = edits_[0]->text().toDouble(&ok);
        if (ok) {
            p->plateThickness = thickness;
        }
        return p->measured;
    }
    if (auto* p = As<wiz::CMeasureEmpty>(page_)) {
        return p->measured;
    }
    if (auto* p = As<wiz::CSwissTo12MeasureStds>(page_)) {
        return p->emptyMeasured && p->plateMeasured;
    }
    if (auto* p = As<wiz::CSaveCalibration>(page_)) {
        p->editText = edits_[0]->text().toStdString();
        p->locationIndex = list_->currentIndex();
        // Finish just takes the description. On an earlier page OnKillActive may also create the
        // cal set, and its false after a refusal keeps the operator here to choose another name.
        if (last_) {
            p->OnWizardFinish();
            return true;
        }
        return p->OnKillActive();
    }
    return true;
}

} // namespace velloran::calwizardui
