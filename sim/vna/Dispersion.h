#pragma once
// A sample's permittivity or permeability over frequency: a constant, a Debye relaxation or a
// Lorentz resonance (time convention exp(+j w t), losses as negative imaginary parts):
//   Debye    x(f) = x_inf + (x_s - x_inf) / (1 + j 2 pi f tau)
//   Lorentz  x(f) = x_inf + (x_s - x_inf) f0^2 / (f0^2 - f^2 + j f width)
// x_s is the value at 0 Hz, x_inf far above the relaxation or resonance, tau in s, f0 and
// width (the full width of the loss peak at half its height, for a narrow one) in Hz.

#include "sim/vna/Slab.h"

#include <complex>
#include <string>

namespace velloran::sim {

struct Dispersion {
    enum class Form { Constant, Debye, Lorentz };
    Form form = Form::Constant;
    double staticValue = 1.0, infinity = 1.0;
    double tau = 0.0;                    // s, Debye
    double resonance = 0.0, width = 0.0; // Hz, Lorentz

    // The value at `frequency` (Hz); a constant form answers `constant`.
    std::complex<double> at(double frequency, std::complex<double> constant) const;
};

// A slab's sample over frequency: its permittivity and permeability forms.
struct SampleDispersion {
    Dispersion epsilon, mu;

    // The slab with its epsilon and mu those of the forms at `frequency` (Hz).
    Slab at(const Slab& slab, double frequency) const;
};

// The form of "debye XS,XINF,TAU" or "lorentz XS,XINF,F0,WIDTH" (`kind` lower case, `values`
// the numbers after it): throws std::invalid_argument, naming `what`, for a count or a value
// it cannot use (tau and f0 above 0, width not negative).
Dispersion dispersionOf(const std::string& what, const std::string& kind,
                        const std::string& values);

} // namespace velloran::sim
