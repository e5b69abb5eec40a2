/*
 * Turns a composed calibration sheet into wizard pages and runs them modally. Run calls Compose,
 * which replaces whatever pages an earlier sheet left, then maps the dialog's result to the
 * sheet's OK or cancel code. Button changes go to one page, picked through the shared active_
 * pointer.
 */
#include "setup/line/calwizard/ui/CalibrationPropertySheet.h"

#include "setup/line/calwizard/ui/CalibrationPageWidget.h"

namespace velloran::calwizardui {

CCalibrationPropertySheet::CCalibrationPropertySheet(QWidget* parent) : QWizard(parent) {
    setOption(QWizard::HaveHelpButton, false);
    setOption(QWizard::NoCancelButton, false);
    finishText_ = buttonText(QWizard::FinishButton);
}

void CCalibrationPropertySheet::Compose(calwizard::CalibrationSheet& sheet) {
    // Cleared before the deletions below, since it may point at one of the pages that go.
    active_ = nullptr;
    for (int id : pageIds()) {
        QWizardPage* old = page(id);
        removePage(id);
        // removePage only detaches the page, so it has to be deleted separately.
        delete old;
    }
    setWindowTitle(QString::fromStdString(sheet.caption));
    // The plain sheet is one page closed with OK.
    setButtonText(QWizard::FinishButton, sheet.wizardMode ? finishText_ : QStringLiteral("OK"));
    for (size_t i = static_cast<size_t>(sheet.startPage); i < sheet.pages.size(); ++i) {
        auto* page = new CalibrationPageWidget(sheet.pages[i], i + 1 == sheet.pages.size());
        page->SetPlainSheet(!sheet.wizardMode);
        addPage(page);
    }
}

CalibrationPageWidget* CCalibrationPropertySheet::PageWidget(int id) const {
    return static_cast<CalibrationPageWidget*>(page(id));
}

int CCalibrationPropertySheet::Run(calwizard::CalibrationSheet& sheet) {
    Compose(sheet);
    return exec() == QDialog::Accepted ? calwizard::kSheetOk : calwizard::kSheetCancel;
}

void CCalibrationPropertySheet::SetWizardButtons(int buttons) {
    // With neither an active nor a current page the lookup gives null and the call does nothing.
    if (CalibrationPageWidget* target = active_ != nullptr ? active_ : PageWidget(currentId())) {
        target->SetButtons(buttons);
    }
}

} // namespace velloran::calwizardui
