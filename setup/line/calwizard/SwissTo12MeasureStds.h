#pragma once
// The waveguide kit's standards page: the empty fixture and the metal plate, each measured
// raw by its own button, in either order; Next once both are measured.

#include "engine/line/TwoPortData.h"
#include "setup/line/calwizard/WizardSheet.h"

class IMeas;

namespace velloran::calwizard {

class CSwissTo12MeasureStds {
public:
    CSwissTo12MeasureStds(IMeas* meas, WizardSheet& sheet, TwoPortData& empty, TwoPortData& plate)
        : meas_(meas), sheet_(sheet), empty_(empty), plate_(plate) {}

    void OnSetActive() { UpdateButtons(); }
    // "Measure Empty " and "Measure Plate": false when the analyzer refused (that standard's
    // arrays and flag stay as they were).
    bool OnMeasureEmpty();
    bool OnMeasurePlate();

    bool emptyMeasured = false;
    bool plateMeasured = false;
    const char* emptyText = "Measure Empty ";
    const char* plateText = "Measure Plate";

private:
    void UpdateButtons();

    IMeas* meas_;
    WizardSheet& sheet_;
    TwoPortData& empty_;
    TwoPortData& plate_;
};

} // namespace velloran::calwizard
