#pragma once
// The open-ended coaxial probe's forward model: the normalised aperture admittance y of the
// probe pressed on a material of permittivity eps (e' - j e'') at one frequency (Hz), and the
// reflection (Y0 - y) / (Y0 + y) it shows. Two shapes: the series model in the electrical
// size s = K f d sqrt(eps) (probe types 0 and 1, and every type on an impedance analyzer),
// and the fitted polynomial in r = f[GHz] sqrt(eps) (types 2 and 3 on a network analyzer).

#include "methods/probe/models/ProbeCoefficients.h"
#include "model/data/Complex.h"

namespace velloran::probe {

// 2 pi / (3e10) to twelve digits, the model's constant.
inline constexpr double kSizeConstant = 2.09439510239e-10;

// s * E(u) + j * O(u) with u = s * s: E = a2 + a4 u + ... + a28 u^13 and O = a1 + a3 u + ... +
// a29 u^14, each by Horner from the top.
CComplex SeriesSum(const ProbeModel& model, CComplex s);

// Writes y and returns the reference admittance Y0, which is 1 + 0j. The polynomial model
// divides by the frequency and is not defined at 0 Hz.
CComplex ProbeAdmittance(const ProbeModel& model, double frequency, CComplex eps, CComplex& y);

// (Y0 - y) / (Y0 + y) of ProbeAdmittance.
CComplex ModelReflection(const ProbeModel& model, double frequency, CComplex eps);

// ModelReflection of count permittivities at one frequency, into gamma (each value exactly
// what ModelReflection gives for it).
void ModelReflections(const ProbeModel& model, double frequency, const CComplex* eps,
                      CComplex* gamma, int count);

// dGamma/deps at eps by a central difference: the step 2e-9 + 2e-9j, doubled again while the
// two reflections are bit-identical (until the step overflows).
CComplex ReflectionSlope(const ProbeModel& model, double frequency, CComplex eps);

// ModelReflection and ReflectionSlope at one eps, each value exactly what they give; the
// reflection and the slope's first pair are evaluated together.
struct ReflectionAndSlope {
    CComplex gamma;
    CComplex slope;
};
ReflectionAndSlope ModelReflectionAndSlope(const ProbeModel& model, double frequency,
                                           CComplex eps);

} // namespace velloran::probe
