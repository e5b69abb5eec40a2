/*
 * Fills the plate arrays either from a raw measurement or with zeros; both ways end in Advance,
 * which marks the page measured and moves on. A failed measurement returns before that point.
 */
#include "setup/line/calwizard/MeasurePlate.h"

#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"
#include "setup/line/calwizard/RawStandard.h"

#include <algorithm>

namespace velloran::calwizard {

void CMeasurePlate::OnSetActive() {
    omitShown = allowOmitIsolation;
    if (!measured) {
        sheet_.SetWizardButtons(kBack);
    } else {
        sheet_.SetWizardButtons(kBack | (lastPage ? kFinish : kNext));
    }
}

void CMeasurePlate::Advance() {
    // The flag must be true before PressNext: the page widget's validatePage returns it and would
    // otherwise hold the page.
    measured = true;
    sheet_.SetWizardButtons(kBack | (lastPage ? kFinish : kNext));
    if (!lastPage) {
        sheet_.PressNext();
    }
}

bool CMeasurePlate::OnMeasure() {
    if (meas_ == nullptr) {
        return false;
    }
    op::WaitCursor wait;
    if (!MeasureRawStandard(*meas_, plate_, true)) {
        return false;
    }
    measureText = "Re-Measure";
    op::Current().Beep();
    Advance();
    return true;
}

void CMeasurePlate::OnOmitIsolation() {
    // Without an analyzer the count is 0, so no point is changed.
    const int n = meas_ != nullptr ? ReadPointCount(*meas_) : 0;
    // Only the points the arrays hold: a sweep longer than the caller sized them for stops
    // at their end.
    for (CData* a : plate_.All()) {
        // A count of 1601 with arrays of 201 points clears 201; points beyond the count keep their
        // values.
        const int count = std::min(n, a->GetSize());
        for (int i = 0; i < count; ++i) {
            (*a)[i] = CComplex(0.0, 0.0);
        }
    }
    Advance();
}

} // namespace velloran::calwizard
