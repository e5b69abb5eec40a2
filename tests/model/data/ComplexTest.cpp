/*
 * Checks a complex number type made of two doubles: its layout, arithmetic, angles and elementary
 * functions. Inputs are widened to long double, the expected value is computed there and rounded
 * back, and each part is compared within a tolerance close to double rounding. Where the type uses
 * its 15-digit pi, the expected value uses the same constant, and several tests also require a
 * visible distance from the full-precision result. Replacing that constant or the angle rule
 * therefore fails here even though the results would look more accurate.
 */
#include "model/data/Complex.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

// Expectations come from long double arithmetic and std::complex<long double> where the
// formula is the textbook one, and from the 15-digit pi written out by hand where the type
// follows its own rule (angle at re = 0, reduction modulo 2 pi, the left half-plane).

namespace {

using LC = std::complex<long double>;

constexpr long double kPi15 = 3.14159265358979; // the double, widened
// These literals carry no L suffix on purpose of value: they are rounded to double first, which is
// the number the type computes with. With the suffix they would differ from it slightly.
constexpr long double kTwoPi15 = 6.28318530717958;
constexpr long double kHalfPi15 = 1.570796326794895;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

LC Wide(CComplex z) {
    return {z.re, z.im};
}

// The tolerance is absolute and applies to the real and imaginary parts separately; 0 demands the
// exact double.
void ExpectNear(CComplex got, LC want, double tol, const char* what) {
    EXPECT_NEAR(got.re, static_cast<double>(want.real()), tol) << what;
    EXPECT_NEAR(got.im, static_cast<double>(want.imag()), tol) << what;
}

TEST(ComplexConstants, PiIsTheFifteenDigitValue) {
    EXPECT_EQ(CComplex::kPi, 3.14159265358979);
    EXPECT_EQ(CComplex::kTwoPi, 6.28318530717958);
    EXPECT_EQ(CComplex::kHalfPi, 1.570796326794895);
    // pi - 3.14159265358979 = 3.2384626e-15; the doubles differ by 7 or 8 ulps of pi.
    EXPECT_NEAR(std::numbers::pi - CComplex::kPi, 3.2384626e-15, 5e-16);
    // Doubling and halving change just the exponent of a double, so these relations hold exactly
    // and need no tolerance.
    EXPECT_EQ(CComplex::kTwoPi, 2 * CComplex::kPi);
    EXPECT_EQ(CComplex::kHalfPi, CComplex::kPi / 2);
}

TEST(ComplexLayout, TwoDoublesRealFirstContiguous) {
    EXPECT_EQ(sizeof(CComplex), 16u);
    EXPECT_EQ(offsetof(CComplex, re), 0u);
    EXPECT_EQ(offsetof(CComplex, im), 8u);
    const double raw[4] = {1.5, -2.5, 3.25, 4.0};
    CComplex points[2];
    // Copying raw doubles over the points works only while the type is two adjacent doubles
    // without padding, real part first.
    std::memcpy(points, raw, sizeof raw);
    EXPECT_EQ(points[0].re, 1.5);
    EXPECT_EQ(points[0].im, -2.5);
    EXPECT_EQ(points[1].re, 3.25);
    EXPECT_EQ(points[1].im, 4.0);
    const CComplex zero;
    EXPECT_EQ(zero.re, 0.0);
    EXPECT_EQ(zero.im, 0.0);
    EXPECT_EQ(CComplex(2, 3).GetReal(), 2.0);
    EXPECT_EQ(CComplex(2, 3).GetImag(), 3.0);
}

TEST(ComplexArithmetic, AgreesWithWideComplexArithmetic) {
    const CComplex values[] = {{3, 4}, {-1.25, 0.5}, {1e-3, -7e2}, {-2, -3}, {0.1, 0.7}};
    for (CComplex a : values) {
        for (CComplex b : values) {
            const LC wa = Wide(a), wb = Wide(b);
            // Rounding error follows the product of the magnitudes, not the size of a part. For
            // (3,4) times itself the real part is 9 - 16 = -7, but the scale is 25, which allows
            // 5e-15.
            const double scale = static_cast<double>(std::abs(wa) * std::abs(wb));
            ExpectNear(CComplex::Add(a, b), wa + wb,
                       1e-15 * (std::abs(a.re) + std::abs(b.re) + std::abs(a.im) + std::abs(b.im)),
                       "Add");
            ExpectNear(a - b, wa - wb, 1e-12, "operator-");
            ExpectNear(CComplex::Mul(a, b), wa * wb, 2e-16 * scale + 1e-300, "Mul");
            ExpectNear(a * b, wa * wb, 2e-16 * scale, "operator*");
            const double qscale = static_cast<double>(std::abs(wa / wb));
            ExpectNear(CComplex::Div(a, b), wa / wb, 4e-16 * qscale, "Div");
            ExpectNear(a / b, wa / wb, 4e-16 * qscale, "operator/");
        }
    }
    ExpectNear(CComplex(1, -2) * 3.0, {3, -6}, 0, "times real");
    ExpectNear(2.0 * CComplex(1, -2), {2, -4}, 0, "real times");
    ExpectNear(5.0 - CComplex(1, 2), {4, -2}, 0, "real minus");
    // Doubles just below 1 are about 1.1e-16 apart, so this tolerance still asks for exactly 1 and
    // -2.
    ExpectNear(CComplex(3, -6) / 3.0, {1, -2}, 1e-16, "over real");
}

// Dividing by zero gives back the dividend instead of infinity or NaN, whatever the signs of the
// zeros, and the operators follow the same rule as Div.
TEST(ComplexArithmetic, ZeroDivisorReturnsTheDividend) {
    const CComplex a(3, 4);
    for (CComplex zero : {CComplex(0, 0), CComplex(-0.0, 0), CComplex(0, -0.0)}) {
        const CComplex q = CComplex::Div(a, zero);
        EXPECT_EQ(q.re, 3.0);
        EXPECT_EQ(q.im, 4.0);
        EXPECT_EQ((a / zero).re, 3.0);
        EXPECT_EQ((a / zero).im, 4.0);
    }
    EXPECT_EQ((a / 0.0).re, 3.0);
    EXPECT_EQ((a / 0.0).im, 4.0);
    // (3 + 4j) / 2j = 2 - 1.5j
    const CComplex q = CComplex::Div(a, CComplex(0, 2));
    EXPECT_EQ(q.re, 2.0);
    EXPECT_EQ(q.im, -1.5);
}

struct ArgCase {
    double re, im;
    long double expected;
    double tol;
};

TEST(ComplexAngle, FollowsTheOneArgumentArctangentRule) {
    const long double quarter = std::atan(1.0L); // full-precision pi/4
    // With re = 0 the result is plus or minus half pi by the sign of im, and zero counts as
    // positive. Otherwise it is atan(im / re), with pi added for re < 0 and im >= 0, or subtracted
    // for im < 0: (-3, 4) gives -0.9273 + 3.1416 = 2.2143. For 1e-310 and 1e300 the quotient
    // overflows to infinity, so atan returns the full-precision pi / 2.
    const ArgCase cases[] = {
        {0, 5, kHalfPi15, 0},
        {0, -5, -kHalfPi15, 0},
        {0, 0, kHalfPi15, 0},
        {-0.0, -3, -kHalfPi15, 0},
        {-1, 0, kPi15, 0},
        {-1, -0.0, kPi15, 0},
        {-1, -1e-300, -kPi15, 0},
        {1, 1, quarter, 2e-16},
        {-1, 1, -quarter + kPi15, 5e-16}, // 3.2e-15 off std::atan2: the 15-digit pi
        {-1, -1, quarter - kPi15, 5e-16},
        {2, -0.0, 0, 0},
        {1e-310, 1e300, std::numbers::pi_v<long double> / 2, 2e-16},
        {-3, 4, std::atan(-4.0L / 3.0L) + kPi15, 5e-16},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(CComplex::Arg(c.re, c.im), static_cast<double>(c.expected), c.tol)
            << "Arg(" << c.re << ", " << c.im << ")";
        EXPECT_NEAR(CComplex::Arg(CComplex(c.re, c.im)), static_cast<double>(c.expected), c.tol);
    }
    // The gap to std::atan2 is about 3.2e-15, the part of pi that the 15-digit constant lacks.
    EXPECT_GT(std::abs(CComplex::Arg(-1, 1) - std::atan2(1.0, -1.0)), 2e-15);
    // Comparisons with NaN are false, so a bare sign test would turn (0, NaN) into an ordinary
    // half pi. NaN has to come through whichever part holds it.
    for (auto [re, im] : {std::pair{kNaN, 1.0}, {0.0, kNaN}, {1.0, kNaN}, {-1.0, kNaN}})
        EXPECT_TRUE(std::isnan(CComplex::Arg(re, im))) << re << ", " << im;
}

// Phase uses full-precision pi, unlike Arg. PhaseMinusPi mixes the two: it takes that phase and
// subtracts the 15-digit constant.
TEST(ComplexAngle, PhaseIsTheTwoArgumentArctangent) {
    EXPECT_EQ(CComplex(-1, 0).Phase(), std::numbers::pi);
    EXPECT_NEAR(CComplex(1, -1).Phase(), -std::numbers::pi / 4, 2e-16);
    EXPECT_EQ(CComplex(1, 0).PhaseMinusPi(), -3.14159265358979);
    EXPECT_NEAR(CComplex(0, 1).PhaseMinusPi(),
                static_cast<double>(0.5L * std::numbers::pi_v<long double> - kPi15), 4e-16);
    EXPECT_EQ(CComplex(3, 4).Magnitude(), 5.0);
    EXPECT_EQ(CComplex::Abs(-5, 12), 13.0);
    EXPECT_EQ(CComplex::Abs(CComplex(8, -6)), 10.0);
}

TEST(ComplexFunctions, SquareRoot) {
    // (-4, 0): angle pi15 / 2, so the real part is 2 cos(pi15 / 2), about 3.2e-15.
    const CComplex r1 = CComplex::Sqrt({-4, 0});
    EXPECT_NEAR(r1.re, static_cast<double>(2 * std::cos(kHalfPi15)), 1e-28);
    // Halving a full-precision angle would leave about 1.2e-16 here, so this bound fails if the
    // root stops using the 15-digit pi.
    EXPECT_GT(r1.re, 1e-15);
    EXPECT_NEAR(r1.im, 2.0, 4e-16);
    // The textbook root is about 1.1e-15 away in each part, hence the wider tolerance; the next
    // check uses the type's own angle and can be tight.
    ExpectNear(CComplex::Sqrt({0, -4}), {std::sqrt(2.0L), -std::sqrt(2.0L)}, 2e-15, "(0,-4)");
    ExpectNear(CComplex::Sqrt({0, -4}), {2 * std::cos(kHalfPi15 / 2), -2 * std::sin(kHalfPi15 / 2)},
               4e-16, "(0,-4)");
    const CComplex zero = CComplex::Sqrt({0, 0});
    EXPECT_EQ(zero.re, 0.0);
    EXPECT_EQ(zero.im, 0.0);
    ExpectNear(CComplex::Sqrt({3, 4}), {2, 1}, 4e-16, "(3,4)");
    const long double theta = (std::atan(-4.0L / 3.0L) + kPi15) / 2;
    ExpectNear(CComplex::Sqrt({-3, 4}),
               {std::sqrt(5.0L) * std::cos(theta), std::sqrt(5.0L) * std::sin(theta)}, 5e-16,
               "(-3,4)");
    // A negative zero imaginary part counts as >= 0: the root is +2j, not -2j.
    EXPECT_NEAR(CComplex::Sqrt({-4, -0.0}).im, 2.0, 4e-16);

    // Squaring back, and never a negative real part.
    for (double re = -3; re <= 3; re += 0.75) {
        for (double im = -3; im <= 3; im += 0.75) {
            const CComplex s = CComplex::Sqrt({re, im});
            EXPECT_GE(s.re, 0.0) << re << ", " << im;
            const CComplex back = CComplex::Mul(s, s);
            EXPECT_NEAR(back.re, re, 2e-14) << re << ", " << im;
            EXPECT_NEAR(back.im, im, 2e-14) << re << ", " << im;
        }
    }
}

TEST(ComplexFunctions, Logarithm) {
    // The imaginary part is the angle from Arg, which is half pi at the origin, where std::log
    // would give 0.
    const CComplex l0 = CComplex::Log({0, 0});
    EXPECT_EQ(l0.re, -kInf);
    EXPECT_EQ(l0.im, CComplex::kHalfPi);
    const CComplex l1 = CComplex::Log({0, -1});
    EXPECT_EQ(l1.re, 0.0);
    EXPECT_EQ(l1.im, -CComplex::kHalfPi);
    ExpectNear(CComplex::Log({2, 3}), std::log(LC(2, 3)), 4e-16, "(2,3)");
    ExpectNear(CComplex::Log({-2, 3}), {std::log(std::sqrt(13.0L)), std::atan(-1.5L) + kPi15},
               4e-16, "(-2,3)");
}

TEST(ComplexFunctions, ExponentialReducesTheAngleWithFifteenDigitTwoPi) {
    // 7 is reduced to 7 - 6.28318530717958 = 0.71681469282042. That constant is about 6.5e-15
    // short of a full turn, so the tight check uses it and the comparison with plain cos 7 needs
    // 1e-14.
    ExpectNear(CComplex::Exp({0, 7}), {std::cos(7 - kTwoPi15), std::sin(7 - kTwoPi15)}, 2e-16,
               "(0,7)");
    ExpectNear(CComplex::Exp({0, 7}), {std::cos(7.0L), std::sin(7.0L)}, 1e-14, "(0,7) vs cos 7");
    const long double m = std::exp(1.5L);
    ExpectNear(CComplex::Exp({1.5, -10}),
               {m * std::cos(-10 + kTwoPi15), m * std::sin(-10 + kTwoPi15)}, 2e-15, "(1.5,-10)");
    EXPECT_NEAR(CComplex::SinMod2Pi(100), static_cast<double>(std::sin(100.0L - 15 * kTwoPi15)),
                2e-16);
    // fmod keeps the sign of x
    EXPECT_NEAR(CComplex::CosMod2Pi(-7), static_cast<double>(std::cos(-7 + kTwoPi15)), 2e-16);
    EXPECT_NEAR(CComplex::SinMod2Pi(-7), static_cast<double>(std::sin(-7 + kTwoPi15)), 2e-16);
    // 100 contains 15 whole turns, so the shortfall adds up to about 1e-13 in the angle, enough to
    // tell this result from std::sin.
    EXPECT_GT(std::abs(CComplex::SinMod2Pi(100) - std::sin(100.0)), 5e-14);
    EXPECT_EQ(CComplex::Sinh(0.5), std::sinh(0.5));
    EXPECT_EQ(CComplex::Cosh(0.5), std::cosh(0.5));
}

TEST(ComplexFunctions, CosineReducesOnlyTheRealPart) {
    for (double x : {0.3, 2.0, 10.0}) {
        const CComplex c = CComplex::Cos(x, 0);
        EXPECT_NEAR(c.re,
                    static_cast<double>(std::cos(std::fmod(static_cast<long double>(x), kTwoPi15))),
                    2e-16);
        EXPECT_EQ(c.im, 0.0);
    }
    // cosh 7 = (e^7 + e^-7) / 2 = 548.3170351552121...
    const CComplex c7 = CComplex::Cos(0, 7);
    EXPECT_NEAR(c7.re, 548.3170351552121, 1e-12);
    EXPECT_EQ(c7.im, 0.0);
    ExpectNear(CComplex::Cos(1.2, -0.7), std::cos(LC(1.2L, -0.7L)), 4e-16, "(1.2,-0.7)");
    // 20 holds three whole turns and leaves about 1.1504 as the angle.
    const long double r = 20 - 3 * kTwoPi15;
    ExpectNear(CComplex::Cos(20, 0.5),
               {std::cos(r) * std::cosh(0.5L), -(std::sin(r) * std::sinh(0.5L))}, 4e-16,
               "(20,0.5)");
}

TEST(ComplexFunctions, PolarMeanTakesTheShorterWay) {
    const CComplex same = CComplex::PolarMean({-0.3, 0.4}, {-0.3, 0.4});
    EXPECT_NEAR(same.re, -0.3, 2e-15);
    EXPECT_NEAR(same.im, 0.4, 2e-15);
    // The angles are 0 and the 15-digit pi, so the mean points straight up with magnitude 1. The
    // tiny real part again comes from the shortened pi.
    const CComplex up = CComplex::PolarMean({1, 0}, {-1, 0});
    EXPECT_NEAR(up.re, static_cast<double>(std::cos(kHalfPi15)), 1e-20);
    EXPECT_NEAR(up.im, 1.0, 2e-16);
    // Either side of the -pi/pi cut: the mean lies at the cut, not at angle 0.
    const CComplex cut = CComplex::PolarMean({-1, 0.01}, {-1, -0.01});
    EXPECT_NEAR(cut.re, -std::sqrt(1.0001), 1e-15);
    EXPECT_NEAR(cut.im, 0.0, 1e-14);
    // Magnitudes 2 and 4 at 0 and pi/2 (15-digit): magnitude 3 at pi15 / 4.
    ExpectNear(CComplex::PolarMean({2, 0}, {0, 4}),
               {3 * std::cos(kHalfPi15 / 2), 3 * std::sin(kHalfPi15 / 2)}, 1e-15, "(2,0),(0,4)");
}

// Arcsine has its cuts on the real axis beyond 1 and -1, where the result depends on the side
// taken. These points have a non-zero imaginary part or lie between the cuts, so the standard
// function is a fair reference.
TEST(ComplexFunctions, ArcsineAwayFromTheBranchCuts) {
    for (CComplex z : {CComplex(0.5, 0.2), CComplex(-0.3, 0.7), CComplex(1.5, -0.4),
                       CComplex(0.2, -3), CComplex(0, 0)}) {
        ExpectNear(CComplex::Asin(z), std::asin(Wide(z)), 1e-14, "Asin");
    }
}

} // namespace
