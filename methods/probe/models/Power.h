#pragma once
// The real power of a complex number as the probe's models take it. Its angle rule differs
// from CComplex::Arg on one line: a zero real part always gives +pi/2, whatever the sign of
// the imaginary part, so Power(0 - 4j, 0.5) is sqrt(2) + sqrt(2)j.

#include "model/data/Complex.h"

namespace velloran::probe {

// Angle of z in (-pi, pi]; +pi/2 for every z with a zero real part (z = 0 included); NaN in
// either part gives NaN.
inline double ProbeArg(CComplex z) {
    if (z.re == 0.0 && z.im == z.im)
        return CComplex::kHalfPi;
    return CComplex::Arg(z);
}

// z to the real power x: |z|^x (std::pow, so 0^0 = 1 and 0^x = 0 for x > 0; the correctly
// rounded square root for x = 0.5) at the angle x * ProbeArg(z), its sine and cosine taken
// of the angle reduced modulo 2 pi.
inline CComplex Power(CComplex z, double x) {
    const double magnitude = CComplex::Abs(z);
    const double m = x == 0.5 ? std::sqrt(magnitude) : std::pow(magnitude, x);
    double phi = x * ProbeArg(z);
    if (!(std::fabs(phi) < CComplex::kTwoPi))
        phi = std::fmod(phi, CComplex::kTwoPi);
    return {m * std::cos(phi), m * std::sin(phi)};
}

} // namespace velloran::probe
