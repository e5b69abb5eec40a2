#pragma once
// A calibration sheet as its caller composes it: the caption and the pages in sheet order.
// The pages are owned by the caller; the runner (a Qt wizard, or a script in tests) shows
// them and calls their handlers.

#include "setup/line/calwizard/WizardSheet.h"

#include <string>
#include <variant>
#include <vector>

namespace velloran::calwizard {

class CCalToModify;
class CTimeDomainParameters;
class CMeasurePlate;
class CMeasureEmpty;
class CSwissTo12MeasureStds;
class CSaveCalibration;

using CalibrationPage = std::variant<CCalToModify*, CTimeDomainParameters*, CMeasurePlate*,
                                     CMeasureEmpty*, CSwissTo12MeasureStds*, CSaveCalibration*>;

struct CalibrationSheet {
    std::string caption;
    std::vector<CalibrationPage> pages;
    bool wizardMode = true; // false: the plain "Select Cal Set" sheet
    int startPage = 0;      // index into pages
};

// The sheet's result as the platform gives it.
enum SheetResult : int { kSheetOk = 1, kSheetCancel = 2 };

// Runs a sheet modally.
class WizardRunner {
public:
    virtual ~WizardRunner() = default;
    // kSheetCancel abandons the calibration; anything else hands the pages back.
    virtual int Run(CalibrationSheet& sheet) = 0;
    // The sheet the pages press their buttons on while Run shows them.
    virtual WizardSheet& Sheet() = 0;
};

} // namespace velloran::calwizard
