#include "engine/line/LineStepDialog.h"

#include "engine/line/Line.h"
#include "instruments/core/IMeas.h"

#include <memory>

bool RunStepDialog(CLine& line, const StepDialogPlan& plan) {
    std::unique_ptr<BackingStepDialog> dialog = line.Host().CreateBackingStepDialog();
    IMeas* meas = line.instrument;
    if (!dialog || !meas) {
        return false;
    }
    dialog->SetCaption(plan.caption);
    if (!plan.sampleLabel.empty() || !plan.backingLabel.empty()) {
        dialog->SetStepLabels(plan.sampleLabel, plan.backingLabel);
    }
    if (plan.backingDone) {
        dialog->SetBackingMeasured();
    }
    dialog->Show();
    // One step; false when the sequence must end at once (a prompt refused).
    bool failed = false;
    const auto step = [&](const StepAction& action, CData& target) {
        target.RemoveAll();
        target.SetSize(line.sweep.numPoints < 0 ? 0 : line.sweep.numPoints);
        dialog->Hide();
        if (!action.prompt.empty() && !line.PromptRetrieve(action.prompt.c_str())) {
            return false;
        }
        line.ShowStatus(action.status, action.caption);
        const int result = action.retrieve ? meas->RetMeas(&target) : meas->MeasStd(&target);
        failed = result != 0; // a failed read ends the loop as Cancel does
        line.CloseStatusDialog();
        dialog->Show();
        line.PumpMessages();
        return true;
    };
    while (!dialog->CalculatePressed() && !dialog->CancelPressed() && !failed) {
        line.PumpMessages();
        if (dialog->BackingRequested()) {
            dialog->ClearBackingRequest();
            if (!step(plan.backing, line.measured.s22)) {
                return false;
            }
        }
        if (!failed && dialog->SampleRequested()) {
            dialog->ClearSampleRequest();
            if (!step(plan.sample, line.measured.s11)) {
                return false;
            }
        }
    }
    return !failed && dialog->CalculatePressed() && !dialog->CancelPressed();
}
