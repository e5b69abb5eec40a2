/*
 * Builds the wizard's pages from a sheet, runs them modally and turns Qt's accepted or rejected
 * into the sheet's result code. The widgets keep references into the sheet, so it must outlive
 * them.
 */
#include "methods/arch/wizard/ui/ArchWizardDialog.h"

#include "methods/arch/wizard/ui/ArchWizardPages.h"

namespace velloran::arch::ui {

ArchWizardDialog::ArchWizardDialog(QWidget* parent) : QWizard(parent) {
    setOption(QWizard::HaveHelpButton, false);
}

void ArchWizardDialog::Compose(ArchCalibrationSheet& sheet) {
    active_ = nullptr;
    for (int id : pageIds()) {
        QWizardPage* old = page(id);
        // QWizard only detaches a removed page, so the widget is fetched beforehand and deleted
        // here; otherwise a second Compose would leave the old ones behind.
        removePage(id);
        delete old;
    }
    setWindowTitle(QString::fromStdString(sheet.caption));
    addPage(new CalSetPageWidget(sheet.calSet));
    addPage(new TimeDomainPageWidget(sheet.timeDomain,
                                     [&sheet] { return sheet.LeaveTimeDomainPage(); }));
    addPage(new StandardPageWidget(sheet.empty, "Measure Empty Fixture", true));
    addPage(new StandardPageWidget(sheet.plate, " Measure Plate", false));
}

ArchWizardPage* ArchWizardDialog::PageWidget(int id) const {
    return static_cast<ArchWizardPage*>(page(id));
}

int ArchWizardDialog::Run(ArchCalibrationSheet& sheet) {
    Compose(sheet);
    return exec() == QDialog::Accepted ? velloran::calwizard::kSheetOk
                                       : velloran::calwizard::kSheetCancel;
}

void ArchWizardDialog::SetWizardButtons(int buttons) {
    // currentId serves only until a page has announced itself; with no page at all the request is
    // dropped.
    if (ArchWizardPage* target = active_ != nullptr ? active_ : PageWidget(currentId()))
        target->SetButtons(buttons);
}

} // namespace velloran::arch::ui
