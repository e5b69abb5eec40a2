/*
 * Computes the scattering of a free-space measurement as three two-ports in a row: port 1's box,
 * whatever lies between the faces, and port 2's box. fixtureSParameters evaluates both boxes at
 * one frequency, gets the middle from betweenFaces and joins the three with cascade. Nothing is
 * kept between calls.
 */
#include "sim/vna/Fixture.h"

#include <numbers>

namespace velloran::sim {
namespace {
constexpr double kSpeedOfLight = 299792458.0;
}

SParameters cascade(const SParameters& a, const SParameters& b) {
    // The divisor sums the repeated echoes between the two joined ports; with a.s22 and b.s11 both
    // 0.5 it is 0.75.
    const cplx d = 1.0 - a.s22 * b.s11;
    return {a.s11 + a.s21 * a.s12 * b.s11 / d, a.s21 * b.s21 / d, a.s12 * b.s12 / d,
            b.s22 + b.s21 * b.s12 * a.s22 / d};
}

SParameters betweenFaces(const Fixture& fixture, const Slab& sample, double frequency) {
    switch (fixture.standard) {
    case Fixture::Standard::Plate:
        return {-1.0, fixture.leakage, fixture.leakage, -1.0};
    case Fixture::Standard::Empty: {
        // At 10 GHz, 0.01 m of air at airVelocity 1 turns the phase by about -120 degrees.
        const cplx t = std::polar(1.0, -2.0 * std::numbers::pi * frequency * fixture.length /
                                           (kSpeedOfLight * fixture.airVelocity));
        return {0.0, t, t, 0.0};
    }
    case Fixture::Standard::Closed:
        return {0.0, 1.0, 1.0, 0.0};
    case Fixture::Standard::Sample:
        break;
    }
    return slabSParameters(sample, frequency);
}

SParameters fixtureSParameters(const Fixture& fixture, const Slab& sample, double frequency) {
    const FixtureBox& p1 = fixture.port1;
    const FixtureBox& p2 = fixture.port2;
    const cplx t1 = p1.transmission.at(frequency);
    const cplx t2 = p2.transmission.at(frequency);
    // Port 2's box from the face outwards: its inner reflection first.
    const SParameters in{p1.outer.at(frequency), t1, t1, p1.inner.at(frequency)};
    const SParameters out{p2.inner.at(frequency), t2, t2, p2.outer.at(frequency)};
    return cascade(cascade(in, betweenFaces(fixture, sample, frequency)), out);
}

} // namespace velloran::sim
