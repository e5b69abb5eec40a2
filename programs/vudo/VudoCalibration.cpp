#include "programs/vudo/VudoCalibration.h"

#include "app/document/TamrixDoc.h"
#include "setup/line/calwizard/ui/CalibrationPropertySheet.h"

void InstallCalibrationSheet(CTamrixDoc& document, QWidget& frame) {
    // One sheet for every calibration: the pages a sequence composes press their buttons on
    // it before it runs them.
    auto* sheet = new velloran::calwizardui::CCalibrationPropertySheet(&frame);
    document.SetCalibrationRunner(sheet);
}
