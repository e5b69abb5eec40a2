#pragma once
// The measured channels the line benchmarks calculate on.

#include "tests/engine/line_drivers/Channel.h"

namespace drivertest {

// A sample of each model's kind in a coaxial line: magnetic for the models that give mu.
inline Scene SceneFor(int model, int points) {
    Scene s;
    s.name = "bench";
    s.points = points;
    s.fStart = 1e9;
    s.fStop = 10e9;
    s.holderLength = 0.03;
    s.distance = 0.008;
    s.thickness = 0.004;
    const bool magnetic =
        model == NRW || model == TWO_THICKNESS || model == STACK || model == POLY_UE;
    s.eps = {3.0, -0.1};
    s.mu = magnetic ? cd(1.6, -0.2) : cd(1.0, 0.0);
    if (model == NIST) {
        s.holderLength = s.thickness;
        s.distance = 0.0;
    }
    if (model == TWO_THICKNESS) {
        s.thickness = 0.002;
    }
    if (model == HT_LOW_LOSS) {
        s.eps = {2.6, -0.2206 * 0.1};
        s.dispersive = true;
        s.epsEnd = {2.5, -0.2206 * 0.1};
    }
    return s;
}

inline void Prepare(Channel& ch, int model, int points) {
    MeasureModel(ch, SceneFor(model, points), model);
    ch.line.options.model = model;
    ch.line.options.polynomialOrder = 0; // Auto
    ch.line.options.showFitStatistics = 0;
}

} // namespace drivertest
