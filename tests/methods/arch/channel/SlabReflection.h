#pragma once
// The test's own closed form of a flat slab on a metal plate at oblique incidence: the
// Fresnel coefficient of the air-slab face and the multiple reflections inside the slab
// (Airy sum), with the plate as a perfect conductor. Time convention exp(+j w t); lossy media
// e' - j e''. TE takes the electric field's coefficient (the plate -1); TM the magnetic
// field's (the plate +1), whose magnitude is the electric field's too.

#include <cmath>
#include <complex>
#include <numbers>

namespace archtest {

using cplx = std::complex<double>;

enum class Polarisation { TE, TM };

// Reflection coefficient at the slab's face; |r| is what the reflectivity reports.
inline cplx MetalBackedSlab(Polarisation p, cplx eps, cplx mu, double thickness, double angleDeg,
                            double frequency) {
    const double c = 299792458.0;
    const double k0 = 2.0 * std::numbers::pi * frequency / c;
    const double s = std::sin(angleDeg * std::numbers::pi / 180.0);
    const double kz0 = k0 * std::cos(angleDeg * std::numbers::pi / 180.0);
    cplx kz1 = k0 * std::sqrt(eps * mu - s * s);
    if (kz1.imag() > 0.0) // the wave decays into the slab: exp(-j kz z)
        kz1 = -kz1;
    const cplx phase = std::exp(cplx(0.0, -2.0) * kz1 * thickness);
    if (p == Polarisation::TE) {
        const cplx r01 = (kz0 - kz1 / mu) / (kz0 + kz1 / mu);
        return (r01 - phase) / (1.0 - r01 * phase);
    }
    const cplx r01 = (eps * kz0 - kz1) / (eps * kz0 + kz1);
    return (r01 + phase) / (1.0 + r01 * phase);
}

inline double Db(cplx r) {
    return 20.0 * std::log10(std::abs(r));
}

} // namespace archtest
