#pragma once
// The simulated material slab and an analyzer far from ideal around it, so that only a working
// correction gives the slab back: shared by the module's measurements over every transport.

#include "sim/vna/AnalyzerConfig.h"

#include <complex>

namespace trektest {

inline const std::complex<double> kEps{3.5, -0.35}, kMu{1.2, -0.05};
inline constexpr double kThickness = 0.008;

inline velloran::sim::AnalyzerConfig materialAnalyzer() {
    velloran::sim::AnalyzerConfig c;
    c.slab.epsilon = kEps;
    c.slab.mu = kMu;
    c.slab.thickness = kThickness;
    c.raw.ed1 = {{0.05, 0.02}, 0.3e-9};
    c.raw.es1 = {{0.1, -0.05}, 0.1e-9};
    c.raw.er1 = {{0.9, 0.1}, 1e-9};
    c.raw.ex21 = {{1e-4, 0.0}, 0.0};
    c.raw.et21 = {{0.85, 0.0}, 2e-9};
    c.raw.el21 = {{0.07, 0.02}, 0.2e-9};
    c.raw.ed2 = {{-0.04, 0.03}, 0.25e-9};
    c.raw.es2 = {{0.08, 0.06}, 0.15e-9};
    c.raw.er2 = {{0.95, -0.1}, 1.1e-9};
    c.raw.ex12 = {{-2e-4, 1e-4}, 0.0};
    c.raw.et12 = {{0.8, 0.1}, 2.1e-9};
    c.raw.el12 = {{0.06, -0.03}, 0.3e-9};
    c.stateFiles = {{"slab-cal.sta", true}};
    return c;
}

} // namespace trektest
