#pragma once
// What the cal-set page and the calibration sequences need from the document and the active
// channel beyond the instrument: the channel's checks of the analyzer, the profile preference
// of interpolation and the main window. The document implements it; tests script it.

#include <string>

namespace velloran::calwizard {

class CalSetHost {
public:
    virtual ~CalSetHost() = default;
    // The active channel's comparison of its sweep with the analyzer's (no adopt, resend);
    // tells the operator message and returns false on a mismatch.
    virtual bool VerifyInstrumentSettings(const std::string& message) = 0;
    // The active channel's check that the calibration the measurement needs is on;
    // skipSelection: the cal set was just chosen, do not offer the selection again.
    virtual bool CheckCalibration(bool skipSelection) = 0;
    // True for a module with named cal sets and error-term readback.
    virtual bool HasNamedCalSets() const = 0;
    // "Preferences"/"Interpolation" of the program's profile (0 when not stored).
    virtual int ReadInterpolation() const = 0;
    virtual void SaveInterpolation(int on) = 0;
    // Hides (false) or shows again (true) the main window and the sheet.
    virtual void SetWindowsVisible(bool visible) = 0;
};

} // namespace velloran::calwizard
