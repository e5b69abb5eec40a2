#include "sim/vna/WindowedGate.h"

#include "sim/vna/TimeDomain.h"

#include <cmath>

namespace velloran::sim {
namespace {
constexpr double kBeta = 6.0;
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
    std::vector<std::complex<double>> weighted(n);
    for (std::size_t i = 0; i < n; ++i)
        weighted[i] = data[i] * kaiserWeight(i, n);
    std::vector<std::complex<double>> out = applyGate(weighted, df, center, span, shape);
    for (std::size_t i = 0; i < n; ++i)
        out[i] /= kaiserWeight(i, n);
    return out;
}

} // namespace velloran::sim
