// Where a fitted material stops describing the measurement.

#include "engine/models/FitResidualCheck.h"

#include "engine/models/SlabKernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velloran::engine {
namespace {
constexpr double kNoiseFactor = 4.0;
constexpr double kResolution = 1e-3;
constexpr int kWholeFitShare = 10; // more than one point in this many missing: the whole fit

// RMS size of the noise in a residual: median of |second difference|^2, which for white noise
// of mean square s^2 is 6 s^2 ln 2. 0 below three points.
double NoiseLevel(const std::vector<CComplex>& residual) {
    const std::size_t n = residual.size();
    if (n < 3) {
        return 0.0;
    }
    std::vector<double> squares;
    squares.reserve(n - 2);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const CComplex d2 =
            CComplex::Add(CComplex::Sub(residual[i - 1], residual[i] * 2.0), residual[i + 1]);
        const double m = CComplex::Abs(d2);
        squares.push_back(std::isfinite(m) ? m * m : 0.0);
    }
    const auto middle = squares.begin() + static_cast<std::ptrdiff_t>(squares.size() / 2);
    std::nth_element(squares.begin(), middle, squares.end());
    return std::sqrt(*middle / (6.0 * std::log(2.0)));
}

struct Floors {
    double s11;
    double s21;
};

// How far S11 and S21 of the slab move for a change of kResolution in eps (and mu).
Floors ResolutionFloors(const SlabGeometry& g, double f, CComplex eps, CComplex mu, bool withMu) {
    const double d = g.thickness;
    const double fc = g.cutoff;
    const CComplex s11 = ComputeSlabS11(g.constants, d, fc, f, eps, mu);
    const CComplex s21 = ComputeSlabS21(g.constants, d, fc, f, eps, mu);
    const CComplex step(kResolution, 0.0);
    const CComplex e2 = CComplex::Add(eps, step);
    Floors floors{CComplex::Abs(CComplex::Sub(ComputeSlabS11(g.constants, d, fc, f, e2, mu), s11)),
                  CComplex::Abs(CComplex::Sub(ComputeSlabS21(g.constants, d, fc, f, e2, mu), s21))};
    if (withMu) {
        const CComplex u2 = CComplex::Add(mu, step);
        floors.s11 +=
            CComplex::Abs(CComplex::Sub(ComputeSlabS11(g.constants, d, fc, f, eps, u2), s11));
        floors.s21 +=
            CComplex::Abs(CComplex::Sub(ComputeSlabS21(g.constants, d, fc, f, eps, u2), s21));
    }
    return floors;
}

} // namespace

int MarkPoorFit(Material& material, const CData& s11Fit, const CData& s21Fit, const CData& s11,
                const CData& s21, const SlabGeometry& geometry, bool withReflection) {
    CData& eps = material.permittivity;
    CData& mu = material.permeability;
    const int n = std::min({geometry.count, geometry.frequencies.GetSize(), eps.GetSize(),
                            mu.GetSize(), s21Fit.GetSize(), s21.GetSize(),
                            withReflection ? s11Fit.GetSize() : geometry.count,
                            withReflection ? s11.GetSize() : geometry.count});
    if (n <= 0) {
        return 0;
    }
    std::vector<CComplex> r21(static_cast<std::size_t>(n));
    std::vector<CComplex> r11(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        r21[i] = CComplex::Sub(s21Fit[i], s21[i]);
        r11[i] = withReflection ? CComplex::Sub(s11Fit[i], s11[i]) : CComplex();
    }
    const double noise21 = kNoiseFactor * NoiseLevel(r21);
    const double noise11 = withReflection ? kNoiseFactor * NoiseLevel(r11) : 0.0;
    std::vector<bool> misses(static_cast<std::size_t>(n), false);
    int missing = 0;
    for (int i = 0; i < n; ++i) {
        if (IsUnsolvedMark(eps[i]) || IsUnsolvedMark(mu[i])) {
            continue;
        }
        const Floors floors = ResolutionFloors(geometry, geometry.frequencies[i], Conj(eps[i]),
                                               Conj(mu[i]), withReflection);
        // A residual that is not a number is no match either.
        const bool off21 = !(CComplex::Abs(r21[i]) <= std::max(noise21, floors.s21));
        const bool off11 =
            withReflection && !(CComplex::Abs(r11[i]) <= std::max(noise11, floors.s11));
        if (off21 || off11) {
            misses[i] = true;
            ++missing;
        }
    }
    if (missing == 0) {
        return 0;
    }
    const bool whole = missing * kWholeFitShare > n;
    int marked = 0;
    for (int i = 0; i < n; ++i) {
        if ((whole || misses[i]) && !(IsUnsolvedMark(eps[i]) && IsUnsolvedMark(mu[i]))) {
            eps[i] = kUnsolvedPoint;
            mu[i] = kUnsolvedPoint;
            ++marked;
        }
    }
    return marked;
}

} // namespace velloran::engine
