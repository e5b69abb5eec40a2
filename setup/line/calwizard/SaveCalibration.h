#pragma once
// The save page: the description of the new cal set (free text) or its location on the
// analyzer ("Cal Set :1" to "Cal Set :8"); it can create the two-port cal set when left.

#include "setup/line/calwizard/WizardSheet.h"

#include <string>

class IMeas;

namespace velloran::calwizard {

class CSaveCalibration {
public:
    static constexpr int kDialogDefault = 184;
    static constexpr int kDialogResponseCal = 219;
    // The analyzer's cal-set name buffer holds this many characters and its terminator.
    static constexpr int kMaxNameLength = 199;

    CSaveCalibration(IMeas* meas, WizardSheet& sheet, int dialogId = kDialogDefault)
        : dialogId(dialogId), meas_(meas), sheet_(sheet) {}

    // "Cal Set :1" .. "Cal Set :8".
    static std::string LocationName(int index);

    // Back and Finish on the last page, else Next; the label and the edit or the list shown.
    void OnSetActive();
    // The description taken; with create-on-leave the cal set is created (false, the operator
    // told and the flag kept, when the analyzer refuses).
    bool OnKillActive();
    // Finish: the description taken.
    void OnWizardFinish() { TakeDescription(); }

    int dialogId;
    bool createOnLeave = false;
    bool lastPage = true;
    bool descriptionMode = true;
    std::string description = "Q7360R Freespace Calibration";

    // What the page's controls hold while it is shown.
    std::string label;
    std::string editText;
    int locationIndex = 0; // 0 = "Cal Set :1"; -1 = none

private:
    void TakeDescription();

    IMeas* meas_;
    WizardSheet& sheet_;
};

} // namespace velloran::calwizard
