#pragma once
// The inverse of the forward model: the permittivity of the sample behind each corrected
// reflection of a sweep, with a sensitivity |d eps / d Gamma| per point. Probe types 0 and 1
// are solved by an inverse-interpolation search that carries each point's result into the
// next; types 2 and 3 by a damped Newton iteration. Results are (e', e'') with e'' positive;
// a point that cannot be solved is kUnsolved with the sensitivity kUnsolvedSensitivity.

#include "methods/probe/models/ProbeCoefficients.h"
#include "model/data/Complex.h"

namespace velloran::probe {

inline constexpr CComplex kUnsolved(9999.0, 9999.0);
inline constexpr double kUnsolvedSensitivity = 9999.0;

// Point i uses frequencies[i] (Hz) and measured[i] and writes permittivity[i] and
// sensitivity[i]; every array holds at least count elements. count <= 0 writes nothing.
// A point solved by either method is polished against its reflection by Newton steps on the
// forward model for as long as they bring the model closer to it. Marked are: a point the
// search gives up on (no node within its residual tolerance after ten attempts), a result that
// is no physical permittivity (e' <= 0, a part of 9999 or more, or gain, e'' < 0, beyond what
// the sweep's reflection noise allows: the lossless sample of the root's e' misses the reading
// by more than the search's tolerance of 0.001 and four deviations of the noise, which the
// sweep's points give by their scatter about their neighbours; once one point's gain is beyond
// that, every point of the sweep with gain), a result beyond the model's
// one-to-one range (for the series model an electrical size f d |sqrt(eps)| above 1.8e11 Hz;
// for the fitted polynomial of types 2 and 3 an |f[GHz] sqrt(eps)| beyond its first branch
// point among the accepted permittivities, about 265 for type 2 and 311 for type 3), and in a
// rising sweep every point after a passive reading (|Gamma| < 1) solved beyond that range.
// A solved point is the next one's start; after a marked point the search starts afresh
// from the next point's own reflection and the Newton method from 1.1 - 0.1j (1.1 - 0.01j
// after the first point).
void ComputePermittivity(const ProbeModel& model, const double* frequencies,
                         const CComplex* measured, CComplex* permittivity, double* sensitivity,
                         int count);

// The search's start: eps = Re(y0 / j / (0.008037 f[GHz] d)) from the admittance y0 of the
// reflection, refined by RefineStartValue.
CComplex SearchStartValue(const ProbeModel& model, double frequency, CComplex measured);

// Fixed-point refinement of eps against an admittance y with the series model: at most 20
// rounds of eps = y / (f a0 d) / SeriesSum(K f d sqrt(eps)), ending once a round changes
// |eps| by a ratio within 0.9 .. 1.1.
void RefineStartValue(const ProbeModel& model, double frequency, CComplex y, CComplex& eps);

// The Newton method alone (what ComputePermittivity runs for probe types 2 and 3).
void SolvePermittivityNewton(const ProbeModel& model, const double* frequencies,
                             const CComplex* measured, CComplex* permittivity, double* sensitivity,
                             int count);

} // namespace velloran::probe
