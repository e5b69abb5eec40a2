#pragma once
// Corrections around the calculation models: the sample's position in the holder (on the
// measured reflections) and the air gap between sample and holder walls (on the results).

#include "engine/models/LineConstants.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

namespace velloran::engine {

// Moves both reflection planes once, in place, when S22/S11 shows the sample off its place:
// at the first point past the first well-reflecting one (|S| > 0.2) whose ratio turned more
// than pi/8. count points (cut to what the arrays hold), frequencies in Hz, fc in Hz.
void AdjustSamplePosition(const LineConstants& constants, CData& s11, CData& s22,
                          const CFreqList& frequencies, double fc, int count);

// Air-gap correction of stored results (losses positive), in place, at count points (cut to
// what the arrays hold); points marked 9999 stay. d1..d4: the coaxial conductor inner, sample
// inner, sample outer and conductor outer diameters; b, d: the waveguide's and the sample's
// small widths; all in metres. fc 0 selects the coaxial formulas.
void CorrectAirGapPermittivity(CData& permittivity, double fc, int count, double d1, double d4,
                               double b, double d2, double d3, double d);
void CorrectAirGap(CData& permittivity, CData& permeability, double fc, int count, double d1,
                   double d4, double b, double d2, double d3, double d);

} // namespace velloran::engine
