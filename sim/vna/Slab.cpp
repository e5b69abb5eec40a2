#include "sim/vna/Slab.h"

#include <cmath>
#include <numbers>

namespace velloran::sim {
namespace {

constexpr double kSpeedOfLight = 299792458.0;

// Propagation constant gamma = alpha + j beta with alpha >= 0 (decaying wave), from
// gamma^2 = -(k0^2 eps mu - kc^2).
cplx propagation(cplx epsMu, double k0, double kc) {
    cplx g = std::sqrt(cplx(kc * kc, 0.0) - k0 * k0 * epsMu);
    if (g.real() < 0.0 || (g.real() == 0.0 && g.imag() < 0.0))
        g = -g;
    return g;
}

double cutoffWavenumber(const Slab& slab) {
    return slab.medium == Slab::Medium::Waveguide && slab.broadWall > 0.0
               ? std::numbers::pi / slab.broadWall
               : 0.0;
}

} // namespace

cplx propagationConstant(const Slab& medium, cplx epsMu, double frequency) {
    return propagation(epsMu, 2.0 * std::numbers::pi * frequency / kSpeedOfLight,
                       cutoffWavenumber(medium));
}

SParameters slabSParameters(const Slab& slab, double frequency) {
    const double k0 = 2.0 * std::numbers::pi * frequency / kSpeedOfLight;
    const double kc = cutoffWavenumber(slab);
    const cplx gamma0 = propagation(1.0, k0, kc);
    const cplx gamma = propagation(slab.epsilon * slab.mu, k0, kc);
    // Wave impedance of the filled section relative to the empty one: mu * gamma0 / gamma
    // (TE10 and TEM alike; for TEM it reduces to sqrt(mu / eps)).
    const cplx z = slab.mu * gamma0 / gamma;
    const cplx reflection = (z - 1.0) / (z + 1.0);
    const cplx t = std::exp(-gamma * slab.thickness);
    const cplx denominator = 1.0 - reflection * reflection * t * t;
    const cplx s11 = reflection * (1.0 - t * t) / denominator;
    const cplx s21 = t * (1.0 - reflection * reflection) / denominator;
    const cplx p1 = std::exp(-gamma0 * slab.offset1);
    const cplx p2 = std::exp(-gamma0 * slab.offset2);
    return {s11 * p1 * p1, s21 * p1 * p2, s21 * p1 * p2, s11 * p2 * p2};
}

} // namespace velloran::sim
