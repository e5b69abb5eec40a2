/*
 * Lets the operator measure the empty fixture and the plate separately, with one flag for each.
 * UpdateButtons derives the wizard buttons from both flags after a success and on activation, so
 * the order of measuring does not matter.
 */
#include "setup/line/calwizard/SwissTo12MeasureStds.h"

#include "platform/operator/Operator.h"
#include "setup/line/calwizard/RawStandard.h"

namespace velloran::calwizard {

void CSwissTo12MeasureStds::UpdateButtons() {
    sheet_.SetWizardButtons(emptyMeasured && plateMeasured ? kNext : 0);
}

bool CSwissTo12MeasureStds::OnMeasureEmpty() {
    if (meas_ == nullptr) {
        return false;
    }
    op::WaitCursor wait;
    // False skips the GateOff request, so the analyzer's gating stays as it is.
    if (!MeasureRawStandard(*meas_, empty_, false)) {
        return false;
    }
    emptyText = "Re-Measure Empty";
    op::Current().Beep();
    emptyMeasured = true;
    UpdateButtons();
    return true;
}

bool CSwissTo12MeasureStds::OnMeasurePlate() {
    if (meas_ == nullptr) {
        return false;
    }
    op::WaitCursor wait;
    if (!MeasureRawStandard(*meas_, plate_, false)) {
        return false;
    }
    plateText = "Re-Measure Plate";
    op::Current().Beep();
    plateMeasured = true;
    UpdateButtons();
    return true;
}

} // namespace velloran::calwizard
