#pragma once
// The arch normalisation: a gated trace S against the gated references of the same
// S-parameter and position, P the metal plate and E the empty fixture, to the sample's
// reflection coefficient relative to the plate (the plate itself -1, the empty fixture 0),
// and that coefficient as reflectivity in dB.

#include "engine/models/GateDistortion.h"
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

// The points whose gated reading the gate itself distorts: the rule every gated measurement
// of the suite shares.
using velloran::engine::GateDistortedPoints;

} // namespace velloran::arch
