#pragma once
// Time-domain gating as an analyzer with a transform window does it: the sweep is weighted by
// a Kaiser window (beta 6) before its impulse response is gated, and the window is divided
// out again afterwards. The window keeps a strong response's side lobes (the leakage, say) out
// of a gate around a weaker one; dividing it out restores the band's middle, while the band's
// edges, where the window is small, show the gate's smearing the most.

#include "sim/vna/AnalyzerState.h"

#include <complex>
#include <vector>

namespace velloran::sim {

// The window's weight of point i of n (1 at the middle, 1/I0(beta) at the ends).
double kaiserWeight(std::size_t i, std::size_t n);

std::vector<std::complex<double>> applyWindowedGate(const std::vector<std::complex<double>>& data,
                                                    double df, double center, double span,
                                                    AnalyzerState::GateShape shape);

} // namespace velloran::sim
