#pragma once
// The arch normalisation: a gated trace S against the gated references of the same
// S-parameter and position, P the metal plate and E the empty fixture, to the sample's
// reflection coefficient relative to the plate (the plate itself -1, the empty fixture 0),
// and that coefficient as reflectivity in dB.

#include "model/data/Complex.h"

namespace velloran::arch {

// TE: (S - E) / (E - P). A zero reference difference gives no coefficient: 0.
CComplex TeReflection(CComplex s, CComplex empty, CComplex plate);
// TM: S / (0 - P); the empty fixture is not used. A zero plate reference gives 0.
CComplex TmReflection(CComplex s, CComplex plate);
// 20 log10 |r|; exactly -200 for |r| = 0.
double ReflectivityDb(CComplex r);

inline constexpr double kNoReflectionDb = -200.0;

} // namespace velloran::arch
