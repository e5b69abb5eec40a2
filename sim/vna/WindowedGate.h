#pragma once
// Time-domain gating as an analyzer with a transform window does it: the sweep is weighted by
// a Kaiser window (beta 6) before its impulse response is gated, and the result is divided by
// the post-gate renormalisation: what the same window and gate make of a unit response at the
// gate's centre. The window keeps a strong response's side lobes (the leakage, say) out of a
// gate around a weaker one; the renormalisation gives a response at the gate's centre back
// exactly over the whole band, edges included. The transform runs over the sweep padded with
// as many zeros, so that the gate's convolution along the frequencies does not wrap the band's
// top onto its bottom. A response that is not one delay at the centre (a sample's multiple
// reflections) still shows the gate's smearing most at the band's edges.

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
