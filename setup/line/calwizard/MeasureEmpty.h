#pragma once
// The empty-fixture page: measures the empty fixture raw into its four arrays.

#include "engine/line/TwoPortData.h"
#include "setup/line/calwizard/WizardSheet.h"

class IMeas;

namespace velloran::calwizard {

class CMeasureEmpty {
public:
    CMeasureEmpty(IMeas* meas, WizardSheet& sheet, TwoPortData& empty)
        : meas_(meas), sheet_(sheet), empty_(empty) {}

    // Back only until measured; then Back and Next (Back and Finish on the last page).
    void OnSetActive();
    // "Measure": false when the analyzer refused (the arrays and the flags stay as they were).
    bool OnMeasure();

    bool lastPage = false;
    bool measured = false;
    const char* measureText = "Measure";

private:
    IMeas* meas_;
    WizardSheet& sheet_;
    TwoPortData& empty_;
};

} // namespace velloran::calwizard
