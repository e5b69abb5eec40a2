#pragma once
// The program's calibration sheet: the Qt wizard the document runs its calibration sheets
// and the "Select Cal Set" sheet through.

class CTamrixDoc;
class QWidget;

// Makes the sheet a child of frame (which deletes it after the document is gone) and gives
// it to the document as its calibration runner.
void InstallCalibrationSheet(CTamrixDoc& document, QWidget& frame);
