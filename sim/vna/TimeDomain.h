#pragma once

#include "sim/vna/AnalyzerState.h"

#include <complex>
#include <vector>

namespace velloran::sim {

// Time-domain view of a linear sweep of N points spaced df: the band-pass impulse response
// h(t) = (1/N) sum_n D_n exp(j 2 pi (f_n - f_0) t), periodic in 1/df. Gating multiplies the
// response on the N-point grid t_k = k / (N df) (wrapped to [-T/2, T/2)) by the gate window and
// transforms back, which is exact when the window is 1 everywhere. The gate is periodic in 1/df
// too: a gate centred at t + m/df acts as one centred at t.
std::vector<std::complex<double>> impulseResponse(const std::vector<std::complex<double>>& data,
                                                  double df, const std::vector<double>& times);
std::vector<std::complex<double>> applyGate(const std::vector<std::complex<double>>& data,
                                            double df, double center, double span,
                                            AnalyzerState::GateShape shape);
// Gate window value at time t: 1 in the pass band, a raised-cosine edge of a width set by the
// shape, 0 outside.
double gateWindow(double t, double center, double span, AnalyzerState::GateShape shape);

} // namespace velloran::sim
