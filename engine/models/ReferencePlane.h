#pragma once
// Moving a measurement's reference plane along the empty line.

#include "engine/models/LineConstants.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

namespace velloran::engine {

// Moves the reference plane forward through length metres of empty line (negative: back),
// fc the cutoff in Hz, at point i of source and frequencies (Hz, index 0 = first point).
// source and destination may be the same array; destination grows to the points done: count
// cut to what source (and, for a length other than 0, frequencies) holds. Length 0 copies.
void RotateReferencePlane(const LineConstants& constants, const CData& source, CData& destination,
                          double length, double fc, const CFreqList& frequencies, int count);

} // namespace velloran::engine
