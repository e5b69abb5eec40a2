#pragma once
// The simulator's own open-ended coaxial probe: the reflection at the aperture of a probe
// pressed on a material of permittivity eps (e' - j e'', losses negative) at one frequency.
// Two published shapes: the power series in the electrical size s = K f sqrt(eps) (probe types
// 0 and 1, and every type on an impedance analyzer) and the fitted polynomial in
// r = f[GHz] sqrt(eps) (types 2 and 3). Written here independently of the application's
// model, so that tests compare two implementations.

#include "sim/vna/Slab.h"

#include <string_view>

namespace velloran::sim {

// The normalised aperture admittance y; the reflection is (1 - y) / (1 + y).
cplx probeAdmittance(int probeType, bool impedanceAnalyzer, double frequency, cplx eps);
cplx probeReflection(int probeType, bool impedanceAnalyzer, double frequency, cplx eps);

// True when the identification names one of the impedance analyzers ("Z6620" or "Z6630").
bool namesImpedanceAnalyzer(std::string_view identification);

// Water's Debye relaxation at a temperature (degrees Celsius), at frequency (Hz).
cplx waterPermittivity(double frequency, double celsius);
// eps_inf + (eps_s - eps_inf) / (1 + j w tau), tau in seconds.
cplx debyePermittivity(double frequency, double epsS, double epsInf, double tau);

} // namespace velloran::sim
