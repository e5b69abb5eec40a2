#pragma once
// The program's calibration sheet: the Qt wizard the document runs its calibration sheets
// and the "Select Cal Set" sheet through.

class QWidget;
namespace velloran::calwizard {
class WizardRunner;
} // namespace velloran::calwizard

// The sheet as a child of frame, which deletes it after the document is gone.
velloran::calwizard::WizardRunner* MakeCalibrationSheet(QWidget& frame);
