#pragma once
// The arch normalisation: a gated trace S against the gated references of the same
// S-parameter and position, P the metal plate and E the empty fixture, to the sample's
// reflection coefficient relative to the plate (the plate itself -1, the empty fixture 0),
// and that coefficient as reflectivity in dB.

#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"
#include "model/data/UnsolvedMark.h"

#include <vector>

namespace velloran::arch {

// TE: (S - E) / (E - P). A zero reference difference gives no coefficient: 0.
CComplex TeReflection(CComplex s, CComplex empty, CComplex plate);
// TM: S / (0 - P); the empty fixture is not used. A zero plate reference gives 0.
CComplex TmReflection(CComplex s, CComplex plate);
// 20 log10 |r|; exactly -200 for |r| = 0.
double ReflectivityDb(CComplex r);

inline constexpr double kNoReflectionDb = -200.0;
// A reflectivity no sample on the metal plate gives: more than the plate reflects.
inline constexpr double kAbovePlateDb = kUnsolvedMarkValue;
// Any point that is not the sample's reading (above the plate, or distorted by the gate)
// carries this value instead of data.
inline constexpr double kMarkedDb = kAbovePlateDb;

// How far above 0 dB a reflectivity may read and still be the sample's: only the rounding of
// the normalisation. No sample on the plate reflects more than the plate; a reading above it
// is the gate's smearing or a calibration that no longer fits.
inline constexpr double kAbovePlateToleranceDb = 1e-6;

// ReflectivityDb for what the results present: a reflectivity more than kAbovePlateToleranceDb
// above 0 dB is kAbovePlateDb instead of data. Such points come from a gate or calibration that
// no longer fits the measurement, not from the sample.
double PresentedReflectivityDb(CComplex r);

} // namespace velloran::arch

namespace velloran::arch {

// The points whose gated reading the gate itself distorts by more than a tenth of a dB or two:
// within the gate's transition width of either band edge, where the gate's kernel reaches past
// the sweep (about 1/span wide, taken as kEdgeWidthTimesSpan / span), and in a dip, where what
// the gate and the analyzer's window leave of the responses around it (some thousandths of
// their size) is no longer small against the reading: a point more than 6 dB below the
// largest reading within the kernel's half width (1/span) on either side. r holds the
// normalised coefficients, frequencies their points.
inline constexpr double kEdgeWidthTimesSpan = 1.2;
inline constexpr double kDipBelowNeighbourhood = 0.5;
std::vector<bool> GateDistortedPoints(const CData& r, const CFreqList& frequencies,
                                      double gateSpanNs);

} // namespace velloran::arch
