// Bessel zeros, root finders, the complex LU determinant and the cosh-scaled sine and cosine.
#include "solvers/BesselZeros.h"
#include "solvers/BrentRoot.h"
#include "solvers/ComplexDeterminant.h"
#include "solvers/CoshScaled.h"
#include "solvers/MullerRoot.h"
#include "solvers/SolverError.h"

#include <Eigen/Core>
#include <boost/math/special_functions/bessel.hpp>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// With a radius of 1 the values returned are the zeros themselves.
TEST(BesselZeros, FirstZerosOfJ1MatchPublishedTable) {
    // Abramowitz and Stegun, table 9.5: j_{1,1..3}.
    const std::vector<double> h = CALCH(3, 1.0);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_NEAR(h[0], 3.831705970207512, 1e-14);
    EXPECT_NEAR(h[1], 7.015586669815619, 1e-14);
    EXPECT_NEAR(h[2], 10.173468135062722, 1e-14);
}

TEST(BesselZeros, SixtyZerosAgreeWithBoostAndScaleWithRadius) {
    const double R = 0.0228;
    const std::vector<double> h = CALCH(60, R);
    ASSERT_EQ(h.size(), 60u);
    for (int k = 1; k <= 60; ++k) {
        const double expected = boost::math::cyl_bessel_j_zero(1.0, k);
        // Multiplying by R undoes the division by the radius. The bound is relative, some 18 units
        // of double epsilon, so it widens with the zero; Boost counts zeros from 1, the vector
        // from 0.
        EXPECT_NEAR(h[k - 1] * R, expected, 4e-15 * expected) << "zero " << k;
    }
    // A later shorter table reuses the same zeros.
    EXPECT_EQ(CALCH(2, R)[1], h[1]);
}

TEST(BesselFunctions, J0AndJ1AtPublishedPoints) {
    // Abramowitz and Stegun, table 9.1.
    EXPECT_NEAR(besselJ0(1.0), 0.7651976865579666, 1e-15);
    EXPECT_NEAR(besselJ1(1.0), 0.4400505857449335, 1e-15);
    EXPECT_NEAR(besselJ0(10.0), -0.2459357644513483, 1e-15);
    EXPECT_NEAR(besselJ1(10.0), 0.04347274616886144, 1e-15);
    // A tolerance of 0.0 asks for the very same double from both functions.
    EXPECT_NEAR(FNH(2.0), besselJ1(2.0), 0.0);
}

TEST(BrentRoot, FindsBracketedZerosToTheTolerance) {
    const struct {
        double (*f)(double);
        double lo, hi, root;
    } cases[] = {
        {[](double x) { return std::cos(x); }, 1.0, 2.0, std::numbers::pi / 2},
        {[](double x) { return x * x * x - 2.0; }, 0.0, 3.0, std::cbrt(2.0)},
        {[](double x) { return std::exp(x) - 1e10; }, 0.0, 50.0, std::log(1e10)},
        {[](double x) { return x - 1e9; }, 1e8, 1.05e10, 1e9}, // linear: one secant step
    };
    for (const auto& c : cases) {
        // brentRoot takes the function values at both ends from its caller, and each case has
        // opposite signs there. The bound below is twice the relative tolerance: 2e-3 for the root
        // at 1e9.
        const double x = brentRoot(c.f, c.lo, c.hi, c.f(c.lo), c.f(c.hi), 1e-12, 10000);
        EXPECT_NEAR(x, c.root, 2e-12 * std::max(std::fabs(c.root), 0.1));
    }
}

TEST(BrentRoot, RelativeToleranceBoundsTheBracket) {
    int evaluations = 0;
    const auto f = [&evaluations](double x) {
        ++evaluations;
        // The slope is confined to a few thousandths around 1.2345 and the ends give -1 and 1, so
        // secant steps learn little from them. Halving alone would take a width of 1.5 down to
        // 1.2e-6 in about 21 steps.
        return std::tanh(1e3 * (x - 1.2345e10 / 1e10));
    };
    const double x = brentRoot(f, 0.5, 2.0, f(0.5), f(2.0), 1e-6, 10000);
    EXPECT_NEAR(x, 1.2345, 1e-6 * 1.2345);
    // The count includes the two calls made for the end values.
    EXPECT_LT(evaluations, 60);
}

TEST(BrentRoot, TooManyEvaluationsIsAnError) {
    // Five halvings of a unit bracket still leave 1/32, far wider than 1e-15, so the limit is
    // reached first and must throw rather than return a rough root.
    const auto f = [](double x) { return std::tanh(1e6 * (x - 0.3)); };
    EXPECT_THROW(brentRoot(f, 0.0, 1.0, f(0.0), f(1.0), 1e-15, 5), SolverError);
}

TEST(MullerRoot, ConvergesOnRealRoots) {
    const struct {
        double (*f)(double);
        double guess, root;
    } cases[] = {
        {[](double x) { return x * x - 2.0; }, 1.0, std::sqrt(2.0)},
        {[](double x) { return std::exp(x) - 3.0; }, 2.0, std::log(3.0)},
        {[](double x) { return std::cos(x) - x; }, 0.5, 0.7390851332151607},
        {[](double x) { return (x - 4.0) * (x + 50.0) * 1e40; }, 3.5, 4.0}, // large values
    };
    for (const auto& c : cases) {
        const MullerResult r = mullerRealRoot(c.f, c.guess, 1e-10, 100);
        EXPECT_TRUE(r.converged);
        // The bound is ten times looser than the search's own 1e-10. The last case also has a root
        // at -50, and the search must settle on the one near its guess.
        EXPECT_NEAR(r.root, c.root, 1e-9 * std::fabs(c.root));
        EXPECT_LE(r.evaluations, 20);
    }
}

TEST(MullerRoot, StartingPointsAndAnExactStart) {
    std::vector<double> points;
    const auto f = [&points](double x) {
        points.push_back(x);
        return x - 3.0;
    };
    // The guess is the root itself, so the third starting point already gives zero and the
    // differences around it are those of a straight line.
    const MullerResult r = mullerRealRoot(f, 3.0, 1e-10, 100);
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points[0], 0.9 * 3.0);
    EXPECT_EQ(points[1], 1.1 * 3.0);
    EXPECT_EQ(points[2], 3.0);
    // Already a root: one parabola step of zero length ends the search.
    EXPECT_EQ(r.evaluations, 4);
    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.root, 3.0);
}

TEST(MullerRoot, EvaluationLimitEndsTheSearchWithTheLastIterate) {
    int evaluations = 0;
    // Seen from 2, atan(x - 40) is almost flat and its root is far off. Three of the six
    // evaluations go to the starting points, which leaves three parabola steps.
    const MullerResult r = mullerRealRoot(
        [&evaluations](double x) {
            ++evaluations;
            return std::atan(x - 40.0);
        },
        2.0, 1e-10, 6);
    EXPECT_FALSE(r.converged);
    EXPECT_EQ(r.evaluations, 6);
    // The reported count must equal the calls really made: no further evaluation once the limit is
    // reached.
    EXPECT_EQ(evaluations, 6);
    EXPECT_TRUE(std::isfinite(r.root));
}

// Usable only while the power of ten fits a double; the 1e1200 determinant below is compared
// through logarithms instead.
std::complex<double> toValue(const ComplexDeterminant& d) {
    return d.mantissa * std::pow(10.0, d.exponent);
}

TEST(ComplexDeterminant, MatchesCofactorExpansion) {
    using cd = std::complex<double>;
    Eigen::Matrix3cd small;
    small << cd(1, 2), cd(0, -1), cd(3, 0), cd(2, 0), cd(-1, 1), cd(0, 4), cd(0.5, 0), cd(1, 1),
        cd(-2, 3);
    Eigen::MatrixXcd M = small;
    const auto m = [&](int r, int c) { return small(r, c); };
    // Expansion along the first row gives (21 - 3i) - (4 + 4i) + (7.5 + 4.5i) = 24.5 - 2.5i.
    const cd expected = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                        m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                        m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    const ComplexDeterminant d = luDeterminant(M);
    EXPECT_NEAR(std::abs(toValue(d) - expected), 0.0, 1e-12 * std::abs(expected));
    // The mantissa is normalised by |re| + |im|, not by its modulus. Here 2.45 - 0.25i with
    // exponent 1 has size 2.7, inside [1, 10).
    const double size = std::fabs(d.mantissa.real()) + std::fabs(d.mantissa.imag());
    EXPECT_GE(size, 1.0);
    EXPECT_LT(size, 10.0);
}

TEST(ComplexDeterminant, LargeAndSmallScalesGoToTheExponent) {
    // Diagonal 1e30 * (1..40) reversed by a permutation: det = sign * 40! * 1e1200.
    const int n = 40;
    Eigen::MatrixXcd M = Eigen::MatrixXcd::Zero(n, n);
    for (int k = 0; k < n; ++k)
        M(n - 1 - k, k) = std::complex<double>(1e30 * (k + 1), 0.0);
    const ComplexDeterminant d = luDeterminant(M);
    // 20 row swaps reverse 40 rows: an even permutation.
    const double log10Expected = 1200.0 + std::lgamma(41.0) / std::log(10.0);
    // The determinant is near 10^1247.9, past the range of a double, so only its logarithm can be
    // compared. An error of 1e-10 there is about 2.3e-10 relative.
    EXPECT_NEAR(d.exponent + std::log10(std::abs(d.mantissa)), log10Expected, 1e-10);
    // The logarithm hides the sign, so the parity of the row swaps is checked here.
    EXPECT_GT(d.mantissa.real(), 0.0);
    EXPECT_EQ(d.mantissa.imag(), 0.0);

    Eigen::MatrixXcd swap(2, 2);
    // The zero in the first pivot's place forces a row exchange, and its sign must reach the
    // result: -(2e-5 i)(3e-7) = -6e-12 i, mantissa -6i and exponent -12.
    swap << 0.0, std::complex<double>(0.0, 2e-5), 3e-7, 0.0;
    const ComplexDeterminant s = luDeterminant(swap);
    EXPECT_NEAR(std::abs(toValue(s) - std::complex<double>(0.0, -6e-12)), 0.0, 1e-24);
    EXPECT_EQ(s.exponent, -12.0);
}

TEST(ComplexDeterminant, SingularMatrixIsAnError) {
    Eigen::MatrixXcd M(3, 3);
    M << 1.0, 2.0, 3.0, 2.0, 4.0, 6.0, 0.0, 1.0, 1.0;
    // With the first column exactly zero, no row offers a pivot at the first step, so the error
    // does not hang on how a cancellation rounds.
    M.col(0).setZero();
    EXPECT_THROW(luDeterminant(M), SolverError);
}

TEST(CoshScaled, MatchesTheDirectQuotientAndItsLimits) {
    using cd = std::complex<double>;
    // Where sinh and cosh fit a double the quotient is formed directly in long double.
    const struct {
        // beta t is the argument of the sine and cosine, Im(beta) T that of the cosh below them.
        // Each row keeps t <= T, which holds both quotients to a modulus of at most 1 and suits
        // the absolute bound of 1e-14.
        cd beta;
        double t, T;
    } direct[] = {{{1234.5, 0.0}, 0.0205, 0.0205},
                  {{0.0, 876.0}, 0.0205, 0.0205},
                  {{0.0, 876.0}, 0.000254, 0.0205},
                  {{0.0, -300.0}, 0.01, 0.02},
                  {{0.0, 0.0}, 0.01, 0.02},
                  {{3.0, 2.0}, 0.5, 1.5},
                  {{0.0, 3e4}, 0.0, 0.0}};
    for (const auto& c : direct) {
        using ld = long double;
        // With beta t = x + iy, sin is sin x cosh y + i cos x sinh y, and cos is cos x cosh y - i
        // sin x sinh y. A real beta makes the scale 1 and leaves the plain sine and cosine.
        const ld x = static_cast<ld>(c.beta.real()) * c.t, y = static_cast<ld>(c.beta.imag()) * c.t;
        const ld scale = std::cosh(static_cast<ld>(c.beta.imag()) * c.T);
        const std::complex<ld> sine(std::sin(x) * std::cosh(y) / scale,
                                    std::cos(x) * std::sinh(y) / scale);
        const std::complex<ld> cosine(std::cos(x) * std::cosh(y) / scale,
                                      -std::sin(x) * std::sinh(y) / scale);
        const cd s = sinOverCosh(c.beta, c.t, c.T), k = cosOverCosh(c.beta, c.t, c.T);
        EXPECT_NEAR(s.real(), static_cast<double>(sine.real()), 1e-14) << c.beta << " " << c.t;
        EXPECT_NEAR(s.imag(), static_cast<double>(sine.imag()), 1e-14) << c.beta << " " << c.t;
        EXPECT_NEAR(k.real(), static_cast<double>(cosine.real()), 1e-14) << c.beta << " " << c.t;
        EXPECT_NEAR(k.imag(), static_cast<double>(cosine.imag()), 1e-14) << c.beta << " " << c.t;
    }

    // Far beyond the range of cosh: sin(i y T) / cosh(y T) = i tanh(y T) -> i, and
    // cos(i y t) / cosh(y T) -> exp(-y (T - t)).
    const double y = 1e5, T = 0.02;
    // Here y T = 2000, while cosh overflows a double a little past 710, so a quotient of
    // separately computed values would fail.
    EXPECT_EQ(sinOverCosh(cd(0.0, y), T, T), cd(0.0, 1.0));
    EXPECT_EQ(cosOverCosh(cd(0.0, y), T, T), cd(1.0, 0.0));
    // y (T - t) is 100, so the expected value is about 3.7e-44: tiny but still a normal double,
    // hence the relative bound.
    const cd end = cosOverCosh(cd(0.0, y), T - 0.001, T);
    EXPECT_NEAR(end.real(), std::exp(-y * 0.001), 1e-15 * std::exp(-y * 0.001));
    EXPECT_EQ(end.imag(), 0.0);
    // At t = T/2 the factor is exp(-1000), below the smallest double.
    EXPECT_EQ(sinOverCosh(cd(0.0, y), T / 2, T).imag(), 0.0) << "underflows to zero, not NaN";
}

} // namespace
