#include "sim/vna/Dispersion.h"

#include "sim/vna/OptionValue.h"
#include "sim/vna/ProbeAperture.h"

#include <stdexcept>

namespace velloran::sim {

std::complex<double> Dispersion::at(double frequency, std::complex<double> constant) const {
    using cplx = std::complex<double>;
    const double step = staticValue - infinity;
    switch (form) {
    case Form::Debye:
        return debyePermittivity(frequency, staticValue, infinity, tau);
    case Form::Lorentz: {
        const double f0 = resonance * resonance;
        return infinity + step * f0 / cplx(f0 - frequency * frequency, frequency * width);
    }
    case Form::Constant:
        break;
    }
    return constant;
}

Slab SampleDispersion::at(const Slab& slab, double frequency) const {
    Slab material = slab;
    material.epsilon = epsilon.at(frequency, slab.epsilon);
    material.mu = mu.at(frequency, slab.mu);
    return material;
}

Dispersion dispersionOf(const std::string& what, const std::string& kind,
                        const std::string& values) {
    Dispersion d;
    if (kind == "debye") {
        const auto v = OptionNumbers(what, values, 3);
        if (!(v[2] > 0.0))
            throw std::invalid_argument(what + ": a relaxation time TAU above 0 s");
        d.form = Dispersion::Form::Debye;
        d.staticValue = v[0];
        d.infinity = v[1];
        d.tau = v[2];
        return d;
    }
    if (kind == "lorentz") {
        const auto v = OptionNumbers(what, values, 4);
        if (!(v[2] > 0.0) || !(v[3] >= 0.0))
            throw std::invalid_argument(what + ": a resonance F0 above 0 Hz and a WIDTH of 0 Hz "
                                               "or more");
        d.form = Dispersion::Form::Lorentz;
        d.staticValue = v[0];
        d.infinity = v[1];
        d.resonance = v[2];
        d.width = v[3];
        return d;
    }
    throw std::invalid_argument(what + ": debye or lorentz, not " + kind);
}

} // namespace velloran::sim
