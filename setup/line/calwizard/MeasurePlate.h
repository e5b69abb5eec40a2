#pragma once
// The metal-plate page: measures the plate raw into its four arrays, or (where the caller
// allows it) omits the isolation standard. The plate thickness becomes the holder length.

#include "engine/line/TwoPortData.h"
#include "setup/line/calwizard/WizardSheet.h"

class IMeas;

namespace velloran::calwizard {

class CMeasurePlate {
public:
    CMeasurePlate(IMeas* meas, WizardSheet& sheet, TwoPortData& plate)
        : meas_(meas), sheet_(sheet), plate_(plate) {}

    // Back only until measured; then Back and Next (Back and Finish on the last page).
    void OnSetActive();
    // "Measure": false when the analyzer refused (the arrays and the flags stay as they were).
    bool OnMeasure();
    // "Omit Isolation": the analyzer's point count of the four arrays set to 0, as measured.
    void OnOmitIsolation();

    double plateThickness = 0.0; // in lengthUnit
    int lengthUnit = -1;         // EnumLengthUnit; -1 = none
    bool allowOmitIsolation = false;
    bool lastPage = false;
    bool measured = false;
    bool omitShown = false;              // "Omit Isolation" shown and enabled
    const char* measureText = "Measure"; // the button's text

private:
    void Advance();

    IMeas* meas_;
    WizardSheet& sheet_;
    TwoPortData& plate_;
};

} // namespace velloran::calwizard
