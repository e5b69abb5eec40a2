#pragma once
// What the calibration sheets ask of the document: the active channel's analyzer checks, the
// interpolation preference and the main window, for the channel the document lends them.

#include "setup/line/calwizard/CalSetHost.h"
#include "setup/line/calwizard/CalibrationSheet.h"

#include <string>

class CLine;
class CTamrixDoc;

class DocumentCalSetHost : public velloran::calwizard::CalSetHost {
public:
    DocumentCalSetHost(CTamrixDoc& document, CLine& line) : document_(document), line_(line) {}

    bool VerifyInstrumentSettings(const std::string& message) override;
    bool CheckCalibration(bool skipSelection) override;
    bool HasNamedCalSets() const override;
    int ReadInterpolation() const override;
    void SaveInterpolation(int on) override;
    void SetWindowsVisible(bool visible) override;

private:
    CTamrixDoc& document_;
    CLine& line_;
};

// The "Select Cal Set" sheet: one cal-set page for the line's analyzer showing prompt, run
// by runner; true after OK (the page has then put the chosen cal set into effect).
bool RunSelectCalSetSheet(CLine& line, velloran::calwizard::CalSetHost& host,
                          velloran::calwizard::WizardRunner& runner, const std::string& prompt);
