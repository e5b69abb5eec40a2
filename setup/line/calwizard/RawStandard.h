#pragma once
// One raw measurement of a standard in the fixture: one sweep, the four S-parameters read
// uncorrected into the page's arrays.

#include "engine/line/TwoPortData.h"

class IMeas;

namespace velloran::calwizard {

// The analyzer's point count; 1601 when it gives none.
int ReadPointCount(IMeas& meas);

// gateOff first (the plate and empty pages), then S11, sweep, S11, S22, S21, S12. The arrays
// change only when every read was done and is complete; false (the operator told) otherwise.
bool MeasureRawStandard(IMeas& meas, TwoPortData& into, bool gateOff);

} // namespace velloran::calwizard
