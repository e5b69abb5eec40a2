// Retrieve (the traces already on the analyzer, read without sweeping) and Recalculate (the
// calculation again on the stored measurement).

#include "engine/line/Line.h"
#include "engine/line/LineStepDialog.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"

#include <string>
#include <vector>

namespace {

namespace op = velloran::op;

void ResizeAll(TwoPortData& data, int points) {
    for (CData* d : {&data.s11, &data.s21, &data.s12, &data.s22}) {
        d->RemoveAll();
        d->SetSize(points < 0 ? 0 : points);
    }
}

} // namespace

bool CLine::Retrieve() {
    BuildFrequencyList();
    if (!SampleGeometryAccepted("Lumex")) {
        return false;
    }
    ClearInstrumentFailure();
    // Traces read without the calibration the model needs are no measurement of the sample:
    // the same check as a triggered measurement's, without offering another cal set, since
    // the traces on the analyzer were taken with the one it has.
    if (!CheckCalibration(true, "Retrieve measurements")) {
        return false;
    }
    // The previous measurement is put back unless this retrieve completes.
    const TwoPortData previous = measured;
    bool ok = false;
    switch (options.model) {
    case 1:
        if (options.forwardOnly) {
            op::Current().MessageBox("This model is not supported by the selected hardware",
                                     "Retrieve measurements", op::kOk);
            return false;
        }
        [[fallthrough]];
    case 0:
    case 2:
        ok = RetrieveTransmissionReflection();
        break;
    case 3:
        ok = RetrieveShortBacked();
        break;
    case 4:
        ok = RetrieveArbitraryBacked();
        break;
    case 5:
        ok = RetrieveSingleDoubleThickness();
        break;
    default:
        ok = true; // models 6 to 9 calculate from the arrays already held
        break;
    }
    // Traces read from the analyzer are not the gated correction's (models 6 to 9 keep theirs).
    const std::vector<bool> previousMarks = gateDistorted;
    if (options.model <= 5) {
        gateDistorted.clear();
    }
    if (!FinishMeasurement(ok, previous)) {
        gateDistorted = previousMarks;
        return false;
    }
    return true;
}

bool CLine::RetrieveTransmissionReflection() {
    ResizeAll(measured, sweep.numPoints);
    if (!instrument) {
        return false;
    }
    struct Step {
        int (IMeas::*select)();
        int receiver, source;
        CData* target;
    };
    const int p1 = sweep.port1;
    const int p2 = sweep.port2;
    const Step steps[] = {{&IMeas::SetS11, p1, p1, &measured.s11},
                          {&IMeas::SetS21, p2, p1, &measured.s21},
                          {&IMeas::SetS12, p1, p2, &measured.s12},
                          {&IMeas::SetS22, p2, p2, &measured.s22}};
    const int count = options.forwardOnly ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        const Step& s = steps[i];
        const std::string label = PortLabel(s.receiver, s.source);
        if ((instrument->*s.select)() != 0) {
            return false;
        }
        if (!PromptRetrieve(("Obtain desired " + label + " and press OK").c_str())) {
            return false;
        }
        ShowStatus("Retrieving " + label + ".", "Retrieve");
        if (instrument->RetMeas(s.target) != 0) {
            return false;
        }
    }
    CloseStatusDialog();
    return true;
}

bool CLine::RetrieveSingleDoubleThickness() {
    measured.s21.RemoveAll();
    measured.s12.RemoveAll();
    if (!instrument || instrument->SetS11() != 0) {
        return false;
    }
    StepDialogPlan plan;
    plan.caption = "Measure/Retrieve";
    plan.sampleLabel = "Single thickness";
    plan.backingLabel = "Double thickness";
    plan.backing = {"Obtain desired double thickness measurement and press OK",
                    "Retrieving double thickness measurement.", "Retrieve", true};
    plan.sample = {"Obtain desired single thickness measurement and press OK",
                   "Retrieving single thickness.", "Retrieve", true};
    const bool ok = RunStepDialog(*this, plan);
    CloseStatusDialog();
    return ok;
}

bool CLine::Recalculate() {
    if (!CanRecalculate()) {
        return false;
    }
    if (options.model == STACK && !EditStackSetup(false)) {
        return false;
    }
    op::WaitCursor wait;
    ShowStatus("Recalculating data from last measurement", "Recalculate");
    Calculate();
    CloseStatusDialog();
    return true;
}
