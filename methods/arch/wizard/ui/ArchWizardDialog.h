#pragma once
// The arch calibration wizard "Dera Calibration" on Qt: runs the four pages of an
// ArchCalibrationSheet modally and is the sheet their rules set buttons on.

#include "methods/arch/wizard/ArchCalibrationWizard.h"

#include <QWizard>

namespace velloran::arch::ui {

class ArchWizardPage;

class ArchWizardDialog : public QWizard,
                         public ArchWizardRunner,
                         private velloran::calwizard::WizardSheet {
public:
    explicit ArchWizardDialog(QWidget* parent = nullptr);

    int Run(ArchCalibrationSheet& sheet) override;
    velloran::calwizard::WizardSheet& Sheet() override { return *this; }

    // Builds the pages without running them (tests, and callers that show it themselves).
    void Compose(ArchCalibrationSheet& sheet);
    ArchWizardPage* PageWidget(int id) const;
    // The page being shown: the one its rule's buttons go to (QWizard makes a page current
    // only after it was initialised).
    void SetActivePage(ArchWizardPage* page) { active_ = page; }

private:
    ArchWizardPage* active_ = nullptr;
    void SetWizardButtons(int buttons) override;
    void PressNext() override { next(); }
    void PressOk() override { accept(); }
};

} // namespace velloran::arch::ui
