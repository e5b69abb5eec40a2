#include "programs/vudo/VudoCalibration.h"

#include "setup/line/calwizard/ui/CalibrationPropertySheet.h"

velloran::calwizard::WizardRunner* MakeCalibrationSheet(QWidget& frame) {
    // One sheet for every calibration: the pages a sequence composes press their buttons on
    // it before it runs them.
    return new velloran::calwizardui::CCalibrationPropertySheet(&frame);
}
