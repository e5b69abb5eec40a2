#pragma once
// The arch calibration: the four-page wizard "Dera Calibration" (cal set, time-domain
// parameters, empty fixture, metal plate) and, after Finish, the analyzer's gating of the
// measured raw references. The runner shows the pages (a Qt wizard, or a script in tests) and
// calls their handlers.

#include "methods/arch/wizard/ArchCalSetPage.h"
#include "methods/arch/wizard/ArchStandardPage.h"
#include "setup/line/calwizard/CalibrationSheet.h"
#include "setup/line/calwizard/TimeDomainParameters.h"

#include <string>

class CArch;

namespace velloran::arch {

// The wizard's pages, in sheet order, filled from the channel.
struct ArchCalibrationSheet {
    std::string caption = "Dera Calibration";
    ArchCalSetPage calSet;
    velloran::calwizard::CTimeDomainParameters timeDomain;
    CMeasureEmpty empty;
    CMeasurePlate plate;
    // The save page is built but not shown; its description becomes the calibration's.
    std::string description = "LumexE freespace calibration";

    ArchCalibrationSheet(CArch& channel, velloran::calwizard::WizardSheet& sheet);

    // The time-domain page left: its values taken; a search reaching past the sweep's
    // alias-free span is refused with the sweep it needs. False keeps the page.
    bool LeaveTimeDomainPage();

private:
    CArch& channel_;
};

class ArchWizardRunner {
public:
    virtual ~ArchWizardRunner() = default;
    // Runs the wizard modally: kSheetCancel abandons it, anything else is Finish.
    virtual int Run(ArchCalibrationSheet& sheet) = 0;
    // The sheet the pages press their buttons on while Run shows them.
    virtual velloran::calwizard::WizardSheet& Sheet() = 0;
};

// The menu command's work on the active channel. Without an analyzer, or with one refusing
// the arch cal-set kind, the operator is told and nothing runs. Cancel sends the channel's
// setup again and changes nothing else (the references only follow the analyzer's point
// count). Finish takes the pages' values back and gates the references; true when the
// channel is then calibrated.
bool PerformArchCalibration(CArch& channel, ArchWizardRunner& runner);

} // namespace velloran::arch
