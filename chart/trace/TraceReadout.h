#pragma once
// The readout of one marker of a trace, as the chart shows it.

#include "chart/marker/MarkerReadout.h"

#include <optional>

class CNewTrace;

// The texts of the marker in that slot, from the trace's values interpolated at the marker
// (for a delta marker the stimulus and both values minus the reference marker's); nothing
// when the slot holds no marker that is on, or the trace has no values.
std::optional<MarkerReadoutTexts> BuildTraceMarkerReadout(CNewTrace& trace, int slot,
                                                          bool activeMark);
