// Where a fitted material stops describing the measurement.

#include "engine/models/FitResidualCheck.h"

#include "engine/models/SlabKernels.h"
#include "engine/models/SlabSensitivity.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velloran::engine {
namespace {
constexpr double kNoiseFactor = 4.0;
constexpr double kResolution = 1e-4; // of eps and mu: the fits' finest step
constexpr int kWholeFitShare = 10;   // more than one point in this many missing: the whole fit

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

// How far the fitted eps (and, with the reflection, mu) lie from a material that meets the
// measurement at this point, to first order, against how far the noise alone would put them.
// With the reflection both S-parameters are inverted together: an eps error that a mu error
// cancels in S21 shows in S11, however little S11 moves.
struct MaterialMiss {
    double eps, mu;           // |d eps|, |d mu| that the residuals stand for
    double epsNoise, muNoise; // the same for residuals of the noise's size
};

MaterialMiss Miss(const SlabSensitivity& s, CComplex r11, CComplex r21, double noise11,
                  double noise21, bool withMu) {
    if (!withMu) {
        const double slope = CComplex::Abs(s.d21e);
        return {CComplex::Abs(r21) / slope, 0.0, noise21 / slope, 0.0};
    }
    const CComplex det =
        CComplex::Sub(CComplex::Mul(s.d11e, s.d21u), CComplex::Mul(s.d11u, s.d21e));
    const double size = CComplex::Abs(det);
    const CComplex de =
        CComplex::Div(CComplex::Sub(CComplex::Mul(s.d21u, r11), CComplex::Mul(s.d11u, r21)), det);
    const CComplex du =
        CComplex::Div(CComplex::Sub(CComplex::Mul(s.d11e, r21), CComplex::Mul(s.d21e, r11)), det);
    return {CComplex::Abs(de), CComplex::Abs(du),
            (CComplex::Abs(s.d21u) * noise11 + CComplex::Abs(s.d11u) * noise21) / size,
            (CComplex::Abs(s.d21e) * noise11 + CComplex::Abs(s.d11e) * noise21) / size};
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
        const double f = geometry.frequencies[i];
        const SlabSensitivity slopes = DifferentiateSlab(
            [&](CComplex e, CComplex u, CComplex& a, CComplex& b) {
                a = ComputeSlabS11(geometry.constants, geometry.thickness, geometry.cutoff, f, e,
                                   u);
                b = ComputeSlabS21(geometry.constants, geometry.thickness, geometry.cutoff, f, e,
                                   u);
            },
            Conj(eps[i]), Conj(mu[i]), withReflection);
        const MaterialMiss m = Miss(slopes, r11[i], r21[i], noise11, noise21, withReflection);
        // A residual that is not a number is no match either.
        const bool offEps = !(m.eps <= std::max(kResolution, m.epsNoise));
        const bool offMu = withReflection && !(m.mu <= std::max(kResolution, m.muNoise));
        if (offEps || offMu) {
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
