#include "sim/vna/WindowedGate.h"

#include "sim/vna/TimeDomain.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace velloran::sim {
namespace {
constexpr double kBeta = 6.0;
constexpr std::size_t kPadding = 2; // transform length over the sweep's points
}

double kaiserWeight(std::size_t i, std::size_t n) {
    if (n < 2)
        return 1.0;
    const double x = 2.0 * double(i) / double(n - 1) - 1.0;
    return std::cyl_bessel_i(0.0, kBeta * std::sqrt(std::max(0.0, 1.0 - x * x))) /
           std::cyl_bessel_i(0.0, kBeta);
}

std::vector<std::complex<double>> applyWindowedGate(const std::vector<std::complex<double>>& data,
                                                    double df, double center, double span,
                                                    AnalyzerState::GateShape shape) {
    const std::size_t n = data.size();
    // Zeros above the band make the gate's convolution along the frequencies a linear one, as
    // an analyzer's is: the band's top edge then no longer wraps onto its bottom edge.
    const std::size_t padded = kPadding * n;
    std::vector<std::complex<double>> weighted(padded);
    std::vector<std::complex<double>> unit(padded); // a unit response at the gate's centre
    std::vector<std::complex<double>> delay(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = kaiserWeight(i, n);
        delay[i] = std::polar(1.0, -2.0 * std::numbers::pi * df * double(i) * center);
        weighted[i] = data[i] * w;
        unit[i] = delay[i] * w;
    }
    const std::vector<std::complex<double>> gated = applyGate(weighted, df, center, span, shape);
    const std::vector<std::complex<double>> norm = applyGate(unit, df, center, span, shape);
    std::vector<std::complex<double>> out(gated.begin(), gated.begin() + std::ptrdiff_t(n));
    for (std::size_t i = 0; i < n; ++i) {
        // The post-gate renormalisation: what the window and the gate make of a unit response
        // at the gate's centre. Dividing by it gives such a response back exactly, at the
        // band's edges too, where the gate's kernel half meets the zeros beyond the band.
        const std::complex<double> renormal = norm[i] / delay[i];
        if (std::abs(renormal) > 0.0)
            out[i] /= renormal;
    }
    return out;
}

} // namespace velloran::sim
