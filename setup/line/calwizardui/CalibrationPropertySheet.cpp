/*
 * Rebuilds the wizard from a sheet and runs it modally: Run goes through Compose, then reduces the
 * dialog's result to kSheetOk or kSheetCancel. Pages before the sheet's startPage are not built.
 * When buttons are set, the page held in active_ takes precedence over the wizard's current one.
 */
#include "setup/line/calwizardui/CalibrationPropertySheet.h"

#include "setup/line/calwizardui/CalibrationPageWidget.h"

namespace velloran::calwizardui {

CCalibrationPropertySheet::CCalibrationPropertySheet(QWidget* parent) : QWizard(parent) {
    setOption(QWizard::HaveHelpButton, false);
    setOption(QWizard::NoCancelButton, false);
}

void CCalibrationPropertySheet::Compose(calwizard::CalibrationSheet& sheet) {
    active_ = nullptr;
    for (int id : pageIds()) {
        QWizardPage* old = page(id);
        removePage(id);
        delete old;
    }
    setWindowTitle(QString::fromStdString(sheet.caption));
    for (size_t i = static_cast<size_t>(sheet.startPage); i < sheet.pages.size(); ++i) {
        // With four pages and startPage 2, indices 2 and 3 are built and index 3 is told it is the
        // last.
        addPage(new CalibrationPageWidget(sheet.pages[i], i + 1 == sheet.pages.size()));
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
    if (CalibrationPageWidget* target = active_ != nullptr ? active_ : PageWidget(currentId())) {
        target->SetButtons(buttons);
    }
}

} // namespace velloran::calwizardui
