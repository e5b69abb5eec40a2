#pragma once
// The simulated free-space fixture the gated reflect-line calibration is proved on: the
// analyzer of the module's material tests (far from ideal raw terms, a state file that
// recalls their exact correction) sweeping 2 to 18 GHz, an error box per port, and a lossy
// magnetic slab filling the holder.
//
// Every delay of the fixture is a whole step of the analyzer's time grid (1 / (N df)), the
// fixture's reflections lie inside the first gate and the first echo from beyond the faces
// outside it: the analyzer's gate then removes exactly what the calibration assumes it
// removes, and what is left is the rounding of the values that cross the link as text.

#include "engine/models/LineConstants.h"
#include "sim/vna/AnalyzerConfig.h"
#include "tests/instruments/trekmod/MaterialAnalyzer.h"

#include <complex>
#include <vector>

namespace grltest {

namespace sim = velloran::sim;
using cplx = std::complex<double>;

inline constexpr int kPoints = 201;
inline constexpr double kStart = 2e9, kStop = 18e9; // Hz
inline constexpr double kC = 299792458.0;
inline const cplx kEps{2.0, -0.1}, kMu{1.1, -0.05};

inline double Spacing() {
    return (kStop - kStart) / (kPoints - 1);
}
// One step of the analyzer's time grid.
inline double TimeStep() {
    return 1.0 / (kPoints * Spacing());
}
// The refractive index of air the channel's constants assume (n = 1.000324).
inline double AirVelocity() {
    return velloran::engine::LineConstants{}.airVelocityFactor;
}
// Face to face: the empty holder's round trip is one time step.
inline double HolderLength() {
    return kC * AirVelocity() * TimeStep() / 2.0;
}

inline std::vector<double> Frequencies() {
    std::vector<double> f(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        f[static_cast<std::size_t>(i)] = kStart + Spacing() * i;
    }
    return f;
}

// The analyzer of the module's material tests (far from ideal raw terms, a state file
// that recalls their exact correction), sweeping to 18 GHz, with the fixture fitted: the
// antennas' round trips one time step each, their reflections at the aperture and face.
inline sim::AnalyzerConfig FixtureAnalyzer() {
    sim::AnalyzerConfig c = trektest::materialAnalyzer();
    c.maxFrequency = 20e9;
    c.slab.medium = sim::Slab::Medium::FreeSpace;
    c.slab.epsilon = kEps;
    c.slab.mu = kMu;
    c.slab.thickness = HolderLength();
    sim::Fixture& x = c.fixture;
    x.fitted = true;
    x.length = HolderLength();
    x.airVelocity = AirVelocity();
    x.port1.outer = {{0.12, -0.05}, 0.0};
    x.port1.transmission = {{0.85, 0.2}, TimeStep() / 2.0};
    x.port1.inner = {{-0.08, 0.1}, 0.0};
    x.port2.outer = {{-0.06, 0.09}, 0.0};
    x.port2.transmission = {{0.9, -0.15}, TimeStep() / 2.0};
    x.port2.inner = {{0.1, 0.04}, 0.0};
    return c;
}

} // namespace grltest
