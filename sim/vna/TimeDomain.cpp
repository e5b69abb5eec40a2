/*
 * Gates a frequency sweep in the time domain by direct sums, whose cost grows with the square of
 * the number of points. applyGate() lays out a wrapped time grid, has impulseResponse() evaluate
 * the sweep on it, weights each value with gateWindow() and sums back to frequency. The factor 1/N
 * sits in impulseResponse() alone, so the sum back carries none.
 */
#include "sim/vna/TimeDomain.h"

#include <cmath>
#include <numbers>

namespace velloran::sim {
namespace {

double edgeFraction(AnalyzerState::GateShape shape) {
    switch (shape) {
    case AnalyzerState::GateShape::Minimum:
        return 0.05;
    case AnalyzerState::GateShape::Normal:
        return 0.15;
    case AnalyzerState::GateShape::Wide:
        return 0.3;
    case AnalyzerState::GateShape::Maximum:
        return 0.45;
    }
    return 0.15;
}

} // namespace

double gateWindow(double t, double center, double span, AnalyzerState::GateShape shape) {
    const double half = span / 2.0;
    // This is half the width of the transition: with span 2 and Normal it is 0.3, so the window is
    // 1 up to 0.7 from the centre, 0.5 at 1.0 and 0 from 1.3 on.
    const double edge = edgeFraction(shape) * span;
    const double d = std::abs(t - center);
    if (d <= half - edge)
        return 1.0;
    // A span of 0 ends here for every time but the centre, before the division by edge.
    if (d >= half + edge || edge <= 0.0)
        return 0.0;
    const double x = (d - (half - edge)) / (2.0 * edge); // 0..1 across the edge
    return 0.5 * (1.0 + std::cos(std::numbers::pi * x));
}

std::vector<std::complex<double>> impulseResponse(const std::vector<std::complex<double>>& data,
                                                  double df, const std::vector<double>& times) {
    const std::size_t n = data.size();
    std::vector<std::complex<double>> h(times.size());
    if (n == 0)
        return h;
    for (std::size_t k = 0; k < times.size(); ++k) {
        std::complex<double> sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += data[i] * std::polar(1.0, 2.0 * std::numbers::pi * df * double(i) * times[k]);
        h[k] = sum / double(n);
    }
    return h;
}

std::vector<std::complex<double>> applyGate(const std::vector<std::complex<double>>& data,
                                            double df, double center, double span,
                                            AnalyzerState::GateShape shape) {
    const std::size_t n = data.size();
    if (n == 0 || df <= 0.0)
        return data;
    const double period = 1.0 / df;
    std::vector<double> times(n);
    for (std::size_t k = 0; k < n; ++k) {
        double t = double(k) * period / double(n);
        // For n = 5 the indices 3 and 4 become negative times; for n = 4 index 2 becomes -period /
        // 2.
        if (k >= (n + 1) / 2)
            t -= period;
        times[k] = t;
    }
    std::vector<std::complex<double>> h = impulseResponse(data, df, times);
    // The response repeats every 1/df, as an analyzer's does: a gate placed beyond the
    // alias-free span acts on the alias of each response that falls into it.
    for (std::size_t k = 0; k < n; ++k)
        h[k] *= gateWindow(center + std::remainder(times[k] - center, period), center, span, shape);
    std::vector<std::complex<double>> out(n);
    for (std::size_t m = 0; m < n; ++m) {
        std::complex<double> sum = 0;
        // Taking m * k modulo n drops whole turns only, which keeps the angle small and the phase
        // accurate.
        for (std::size_t k = 0; k < n; ++k)
            sum += h[k] * std::polar(1.0, -2.0 * std::numbers::pi * double(m * k % n) / double(n));
        out[m] = sum;
    }
    return out;
}

} // namespace velloran::sim
