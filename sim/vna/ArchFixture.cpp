#include "sim/vna/ArchFixture.h"

#include <cmath>
#include <numbers>

namespace velloran::sim {
namespace {

constexpr double kSpeedOfLight = 299792458.0;

cplx delayed(cplx value, double delay, double frequency) {
    return value * std::polar(1.0, -2.0 * std::numbers::pi * frequency * delay);
}

} // namespace

cplx metalBackedSlabReflection(ArchFixture::Position position, const Slab& slab,
                               double incidenceDeg, double frequency) {
    const double theta = incidenceDeg * std::numbers::pi / 180.0;
    const double k0 = 2.0 * std::numbers::pi * frequency / kSpeedOfLight;
    const double s = std::sin(theta);
    // Normal wave number in the slab, the decaying branch (Im <= 0 for exp(-j kz z)).
    cplx kz1 = k0 * std::sqrt(slab.epsilon * slab.mu - s * s);
    if (kz1.imag() > 0.0 || (kz1.imag() == 0.0 && kz1.real() < 0.0))
        kz1 = -kz1;
    const bool te = position == ArchFixture::Position::TE;
    const cplx z0 = te ? cplx(1.0 / std::cos(theta)) : cplx(std::cos(theta));
    const cplx z1 = te ? slab.mu * k0 / kz1 : kz1 / (slab.epsilon * k0);
    const cplx zin = cplx(0.0, 1.0) * z1 * std::tan(kz1 * slab.thickness);
    return (zin - z0) / (zin + z0);
}

cplx archLoadReflection(const ArchFixture& fixture, const Slab& slab, double frequency) {
    switch (fixture.load) {
    case ArchFixture::Load::Nothing:
        return 0.0;
    case ArchFixture::Load::Plate:
        return -1.0;
    case ArchFixture::Load::Sample:
        break;
    }
    const double theta = fixture.incidence * std::numbers::pi / 180.0;
    const double k0 = 2.0 * std::numbers::pi * frequency / kSpeedOfLight;
    const cplx face =
        metalBackedSlabReflection(fixture.position, slab, fixture.incidence, frequency);
    return face * std::polar(1.0, 2.0 * k0 * slab.thickness * std::cos(theta));
}

SParameters archSParameters(const ArchFixture& fixture, const Slab& slab, double frequency) {
    const cplx t = delayed(fixture.leakage, fixture.leakageDelay, frequency) +
                   delayed(fixture.pathGain, fixture.plateDelay, frequency) *
                       archLoadReflection(fixture, slab, frequency);
    const cplx r = delayed(fixture.hornMatch, fixture.hornDelay, frequency);
    return {r, t, t, r};
}

} // namespace velloran::sim
