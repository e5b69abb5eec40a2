// The mode-matching model against closed forms: the empty closed cylinder, the layered
// closed cylinder in the limit of a sample region no wider than the cavity, and the
// permittivity root against the frequency search of the same geometry.
#include "solvers/BesselZeros.h"
#include "solvers/BrentRoot.h"
#include "solvers/FrequencySearch.h"
#include "solvers/PermittivityRoot.h"
#include "solvers/ResonanceMatrix.h"
#include "solvers/SolverError.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr double kJ11 = 3.831705970207512; // first zero of J1 (= J0')
constexpr double kJ12 = 7.015586669815619;

// TE0np of a closed air-filled cylinder of radius a and length h, with the model's constants.
double closedCylinderTE(double a, double h, double x, int p, double epsAir) {
    const double c = 1.0 / std::sqrt(splitcylinder::kEps0 * splitcylinder::kMu0 * epsAir);
    return c / (2.0 * std::numbers::pi) * std::hypot(x / a, p * std::numbers::pi / h);
}

SplitCylinderModel freqseekModel(double a, double L, double d, double eps) {
    SplitCylinderModel m;
    m.N = 10;
    m.NS = 10;
    m.a = a;
    m.b = 1.1 * a;
    m.L = L;
    m.d = d;
    m.eps = eps;
    m.epsAir = splitcylinder::kEpsAirFreqseek;
    return m;
}

TEST(ResonanceModel, EmptyResonatorIsTheClosedCylinder) {
    const struct {
        double a, L;
    } geometries[] = {{0.019, 0.019}, {0.0125, 0.0131}, {0.0381, 0.0254}};
    for (const auto& g : geometries) {
        SplitCylinderModel m = freqseekModel(g.a, g.L, 0.0, 3.0);
        const std::vector<double> f = CALCFMODES(m, 3, CALCFC(m));
        ASSERT_EQ(f.size(), 3u);
        // Even modes about the mid-plane: TE011, TE013, TE021 or TE015, in increasing order.
        std::vector<double> expected = {closedCylinderTE(g.a, 2 * g.L, kJ11, 1, m.epsAir),
                                        closedCylinderTE(g.a, 2 * g.L, kJ11, 3, m.epsAir),
                                        closedCylinderTE(g.a, 2 * g.L, kJ12, 1, m.epsAir),
                                        closedCylinderTE(g.a, 2 * g.L, kJ11, 5, m.epsAir)};
        std::sort(expected.begin(), expected.end());
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(f[k], expected[k], 2e-6 * expected[k]) << "a " << g.a << " mode " << k;
    }
}

TEST(ResonanceModel, ThinningSampleTendsToTheEmptyResonator) {
    const double a = 0.019, L = 0.021;
    const double empty = closedCylinderTE(a, 2 * L, kJ11, 1, splitcylinder::kEpsAirFreqseek);
    for (double eps : {splitcylinder::kEpsAirFreqseek, 4.0}) {
        std::vector<double> shifts;
        for (double d : {1e-4, 1e-5, 1e-6}) {
            SplitCylinderModel m = freqseekModel(a, L, d, eps);
            shifts.push_back(std::fabs(CALCFMODES(m, 1, CALCFC(m)).front() - empty) / empty);
        }
        // A thin sample shifts the resonance in proportion to its thickness, so the
        // resonance tends to the empty cylinder's; the shift is of the order of
        // (eps - 1) d over the resonator length, plus the narrow gap's own share.
        EXPECT_NEAR(shifts[0] / shifts[1], 10.0, 0.5) << "eps " << eps;
        EXPECT_NEAR(shifts[1] / shifts[2], 10.0, 0.5) << "eps " << eps;
        EXPECT_LT(shifts[2], (eps + 1.0) * 1e-6 / (2 * L)) << "eps " << eps;
    }
}

// Transverse resonance of a closed cylinder with a slab in its mid-plane:
// beta_air cot(beta_air L) = beta_s tan(beta_s d / 2), one radial term J1(x1 rho / a).
double layeredCylinderPermittivity(double a, double L, double d, double f, double epsAir) {
    using namespace splitcylinder;
    const double w = kTwoPi * f, h = kJ11 / a;
    const double betaAir = std::sqrt(w * w * kMu0 * kEps0 * epsAir - h * h);
    const auto g = [&](double eps) {
        const double betaS = std::sqrt(w * w * kMu0 * kEps0 * eps - h * h);
        // cos-weighted so that it has no poles between the roots
        return betaAir * std::cos(betaAir * L) * std::cos(betaS * d / 2) -
               betaS * std::sin(betaS * d / 2) * std::sin(betaAir * L);
    };
    double lo = 1.5, hi = 20.0;
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (lo + hi);
        ((g(lo) > 0) == (g(mid) > 0) ? lo : hi) = mid;
    }
    return lo;
}

TEST(ResonanceModel, NarrowSampleRegionGivesTheLayeredCylinderRoot) {
    const struct {
        double a, L, d, f;
    } cases[] = {{0.019, 0.019, 0.0005, 9.9e9},
                 {0.019, 0.021, 0.001, 9.8e9},
                 {0.0125, 0.0131, 0.0002, 15.1e9}};
    for (const auto& c : cases) {
        const double expected = layeredCylinderPermittivity(c.a, c.L, c.d, c.f, 1.00055);
        SplitCylinderModel m;
        m.N = m.NS = 10;
        m.a = c.a;
        m.b = c.a * (1.0 + 1e-6);
        m.L = c.L;
        m.d = c.d;
        m.f = c.f;
        const double eps = CALCEPS(m, 0.8 * expected);
        EXPECT_NEAR(eps, expected, 2e-5 * expected) << "d " << c.d;
    }
}

double brentRootFor(const std::function<double(double)>& F, double f1) {
    const double lo = f1 * (1 - 1e-4), hi = f1 * (1 + 1e-4);
    return brentRoot(F, lo, hi, F(lo), F(hi), 1e-14, 1000);
}

TEST(ResonanceModel, PermittivityRootInvertsTheFrequencySearch) {
    for (double eps0 : {2.1, 4.0, 9.8}) {
        for (double d : {0.0002, 0.0008}) {
            SplitCylinderModel m;
            m.N = m.NS = 12;
            m.a = 0.019;
            m.b = 1.2 * m.a;
            m.L = 0.0205;
            m.d = d;
            m.eps = eps0;
            m.epsAir = splitcylinder::kEpsAirModerun;
            const double f1 = CALCFMODES(m, 1, CALCFC(m)).front();
            // Refine past the search's own 1e-6 so that the comparison tests the inversion.
            const auto F = [&m](double f) { return freqseek::FNDET(m, f); };
            const double f = brentRootFor(F, f1);
            m.f = f;
            const double eps = CALCEPS(m, 0.8 * eps0);
            EXPECT_NEAR(eps, eps0, 1e-7 * eps0) << "d " << d;
            EXPECT_NEAR(m.eps, eps, 1e-9 * eps) << "trial permittivity left in the model";
        }
    }
}

TEST(ResonanceModel, DeterminantIsRealOrImaginary) {
    // Every column carries one phase, so the part the resonance function drops is exactly 0.
    SplitCylinderModel m;
    m.N = 10;
    m.NS = 12;
    m.a = 0.019;
    m.b = 1.2 * m.a;
    m.L = 0.02;
    m.d = 0.0005;
    m.f = 10e9;
    for (double eps : {1.5, 4.0, 30.0}) {
        m.eps = eps;
        const double imagFirst = determinantPartImagFirst(m);
        const double realFirst = determinantPartRealFirst(m);
        EXPECT_EQ(imagFirst, realFirst) << eps;
        EXPECT_NE(imagFirst, 0.0);
    }
    // No real wave number in the sample below zero: the search has lost its root.
    EXPECT_THROW(FNDET(m, 0.0), SolverError);
    EXPECT_THROW(FNDET(m, -2.0), SolverError);
}

TEST(ResonanceModel, SampleTermCountFollowsTheAttenuationOfTheLastCavityTerm) {
    SplitCylinderModel m;
    m.N = 10;
    m.NS = 10;
    m.a = 0.019;
    m.b = 1.2 * m.a;
    m.L = 0.02;
    m.d = 0.0005;
    m.f = 10e9;
    m.eps = 4.0;
    using namespace splitcylinder;
    const double w = kTwoPi * m.f;
    const double k0 = w * std::sqrt(kMu0 * kEps0 * m.epsAir),
                 ks = w * std::sqrt(kMu0 * kEps0 * m.eps);
    const std::vector<double> x = CALCH(60, 1.0);
    const double cavity = std::sqrt(std::pow(x[9] / m.a, 2) - k0 * k0);
    // Attenuation constants: zero for a propagating term.
    const auto sample = [&](int k) {
        return std::sqrt(std::max(0.0, std::pow(x[k - 1] / m.b, 2) - ks * ks));
    };
    int nearest = 1;
    for (int k = 1; k <= 60; ++k)
        if (std::fabs(sample(k) - cavity) < std::fabs(sample(nearest) - cavity))
            nearest = k;
    EXPECT_EQ(CALCOPTIMALNS(m), nearest);
    EXPECT_EQ(CALCOPTIMALNS(m, 20), nearest);
}

TEST(ResonanceModel, HighOrderColumnsTakeTheirEvanescentLimits) {
    // Cavity halves twice as long as their radius: at 200 terms the attenuation of the last
    // term over L is above 1300, where sinh and cosh have long left the range of a double.
    SplitCylinderModel m;
    m.N = 200;
    m.NS = 240;
    m.a = 0.019;
    m.b = 1.2 * m.a;
    m.L = 0.04;
    m.d = 0.0005;
    m.f = 10e9;
    m.eps = 4.0;
    CouplingBlocks x;
    CALCMATRICES(m, x);
    EXPECT_TRUE(x.X1.allFinite() && x.X2.allFinite() && x.X3.allFinite() && x.X4.allFinite());

    // sin(i y L) / cosh(y L) = i tanh(y L) = i and cos(i y L) / cosh(y L) = 1 in a double.
    using namespace splitcylinder;
    const double w = kTwoPi * m.f;
    const double k0 = w * std::sqrt(kMu0 * kEps0 * m.epsAir);
    const std::vector<double> hA = CALCH(m.N, m.a), hB = CALCH(m.NS, m.b);
    const double yN = std::sqrt(hA.back() * hA.back() - k0 * k0);
    const std::complex<double> betaAN(0.0, yN);
    for (int i : {150, 199}) {
        const double y = std::sqrt(hA[i] * hA[i] - k0 * k0);
        ASSERT_GT(y * m.L, 710.0) << "the column tests what it says";
        const double j0 = besselJ0(m.a * hA[i]);
        const std::complex<double> x3 =
            (m.a * m.a / 2) * j0 * j0 * std::complex<double>(0.0, y) * betaAN;
        EXPECT_NEAR(std::abs(x.X3(i, i) - x3), 0.0, 1e-13 * std::abs(x3)) << "term " << i + 1;
        for (int j : {0, 100, 239}) {
            const double c = m.a * hA[i] / (hB[j] * hB[j] - hA[i] * hA[i]);
            const std::complex<double> x1 =
                c * j0 * besselJ1(m.a * hB[j]) * std::complex<double>(0.0, 1.0) * betaAN;
            EXPECT_NEAR(std::abs(x.X1(j, i) - x1), 0.0, 1e-13 * std::abs(x1))
                << "term " << i + 1 << ", sample term " << j + 1;
        }
    }
}

TEST(ResonanceModel, PermittivityRootBeyondTheRangeOfTheDeterminant) {
    // A large resonator at 200 terms: its determinant passes 1e308 near the root.
    SplitCylinderModel m;
    m.N = 10;
    m.NS = 10;
    m.a = 0.15;
    m.b = 1.2 * m.a;
    m.L = 0.12;
    m.d = 0.005;
    m.eps = 30.0;
    m.epsAir = splitcylinder::kEpsAirModerun;
    m.f = CALCFMODES(m, 1, CALCFC(m)).front();
    m.N = 200;
    m.NS = 240;
    ASSERT_GT(scaledFNDET(m, 30.0).exponent, 308.0) << "the case tests what it says";
    EXPECT_TRUE(std::isinf(FNDET(m, 30.0)));

    const double root = CALCEPS(m, 28.0);
    // Bisection on the sign of the determinant, which needs no magnitude at all.
    const auto sign = [&m](double eps) { return scaledFNDET(m, eps).part > 0.0; };
    double lo = root * (1 - 1e-7), hi = root * (1 + 1e-7);
    ASSERT_NE(sign(lo), sign(hi)) << "a sign change brackets the root " << root;
    const bool signLo = sign(lo);
    for (int k = 0; k < 30; ++k) {
        const double mid = 0.5 * (lo + hi);
        (sign(mid) == signLo ? lo : hi) = mid;
    }
    EXPECT_NEAR(root, 0.5 * (lo + hi), 1e-9 * root);
}

} // namespace
