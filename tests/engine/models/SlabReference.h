#pragma once
// Textbook closed form of a homogeneous slab filling a TEM line (fc = 0) or a waveguide in its
// TE mode (fc > 0), written independently of the engine with std::complex and full-precision
// constants. eps and mu use the engine's sign: a lossy material has a negative imaginary part.

#include <cmath>
#include <complex>
#include <numbers>

namespace slabref {

using cd = std::complex<double>;
constexpr double kC = 299792458.0;
// The air of a holder or a free-space path: waves in it travel at this fraction of kC.
constexpr double kAirVelocity = 0.9996756578651;

struct Slab {
    cd gamma; // interface reflection
    cd t;     // transmission term exp(-gamma d)
    cd s11;
    cd s21;
};

inline Slab Compute(double f, double fc, double d, cd eps, cd mu) {
    const double k0 = 2.0 * std::numbers::pi * f / kC;
    const double kc = 2.0 * std::numbers::pi * fc / kC;
    const double beta0 = std::sqrt(k0 * k0 - kc * kc);
    // Propagation constant in the sample, attenuating: Re >= 0.
    cd g = std::sqrt(cd(kc * kc, 0.0) - k0 * k0 * eps * mu);
    if (g.real() < 0.0) {
        g = -g;
    }
    const cd g0(0.0, beta0);
    const cd z = mu * g0 / g; // relative wave impedance of the TE (or TEM) wave
    Slab s;
    s.gamma = (z - 1.0) / (z + 1.0);
    s.t = std::exp(-g * d);
    const cd den = 1.0 - s.gamma * s.gamma * s.t * s.t;
    s.s11 = s.gamma * (1.0 - s.t * s.t) / den;
    s.s21 = s.t * (1.0 - s.gamma * s.gamma) / den;
    return s;
}

// Electrical length beta*d of a material given with losses positive (e' - j e'' stored as
// (e', e'')).
inline double ElectricalLength(double f, double fc, double d, cd epsStored, cd muStored) {
    const double k0 = 2.0 * std::numbers::pi * f / kC;
    const double kc = 2.0 * std::numbers::pi * fc / kC;
    const cd em = std::conj(epsStored) * std::conj(muStored);
    return std::sqrt(k0 * k0 * em - kc * kc).real() * d;
}

// Phase constant (rad/m) of the air-filled guide at f: the air's wave number less the cutoff's.
inline double AirPhaseConstant(double f, double fc) {
    const double k0 = 2.0 * std::numbers::pi * f / (kC * kAirVelocity);
    const double kc = 2.0 * std::numbers::pi * fc / (kC * kAirVelocity);
    return std::sqrt(k0 * k0 - kc * kc);
}

} // namespace slabref
