#pragma once
// CCalibrationPropertySheet: the calibration wizard on Qt. It runs a sheet composed by a
// calibration sequence modally and is the sheet its pages set buttons on.

#include "setup/line/calwizard/CalibrationSheet.h"
#include "setup/line/calwizard/WizardSheet.h"

#include <QWizard>

namespace velloran::calwizardui {

class CalibrationPageWidget;

class CCalibrationPropertySheet : public QWizard,
                                  public calwizard::WizardRunner,
                                  public calwizard::WizardSheet {
public:
    explicit CCalibrationPropertySheet(QWidget* parent = nullptr);

    // Builds the pages of sheet (from its start page) and runs them modally.
    int Run(calwizard::CalibrationSheet& sheet) override;
    calwizard::WizardSheet& Sheet() override { return *this; }

    // Builds the pages without running them (tests and callers that show the wizard
    // themselves).
    void Compose(calwizard::CalibrationSheet& sheet);
    CalibrationPageWidget* PageWidget(int id) const;

    void SetWizardButtons(int buttons) override;
    void PressNext() override { next(); }
    void PressOk() override { accept(); }
    // The page being shown: the one its rule's buttons go to (QWizard makes it current only
    // after it was initialised).
    void SetActivePage(CalibrationPageWidget* page) { active_ = page; }

private:
    CalibrationPageWidget* active_ = nullptr;
    QString finishText_; // the style's, for the wizards after a plain sheet
};

} // namespace velloran::calwizardui
