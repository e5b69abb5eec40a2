/*
 * Takes the raw measurement of the empty fixture and opens the way forward once it has succeeded.
 * The measured flag persists, so a later activation offers Next or Finish again without a new
 * sweep.
 */
#include "setup/line/calwizard/MeasureEmpty.h"

#include "platform/operator/Operator.h"
#include "setup/line/calwizard/RawStandard.h"

namespace velloran::calwizard {

void CMeasureEmpty::OnSetActive() {
    sheet_.SetWizardButtons(measured ? kBack | (lastPage ? kFinish : kNext) : kBack);
}

bool CMeasureEmpty::OnMeasure() {
    if (meas_ == nullptr) {
        return false;
    }
    op::WaitCursor wait;
    if (!MeasureRawStandard(*meas_, empty_, true)) {
        return false;
    }
    // Reached after a complete measurement, so a refused one keeps the old button text.
    measureText = "Re-Measure";
    op::Current().Beep();
    measured = true;
    sheet_.SetWizardButtons(kBack | (lastPage ? kFinish : kNext));
    if (!lastPage) {
        sheet_.PressNext();
    }
    return true;
}

} // namespace velloran::calwizard
