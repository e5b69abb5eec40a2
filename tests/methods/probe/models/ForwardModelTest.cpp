// The forward model against its closed form and the figures of air on the standard probe.

#include "methods/probe/models/ForwardModel.h"

#include "tests/methods/probe/models/ProbeReference.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace velloran::probe;
using probetest::cd;

// Compares admittance, reflection and slope from the library with std::complex closed forms, and
// with fixed figures for air. Permittivity goes to an admittance y, y to the reflection (1 - y) /
// (1 + y), and the slope is the derivative of that reflection. Probe types 0 and 1 run the series
// model, types 2 and 3 the polynomial one, so most tests loop over types. Separate tests cover
// zero frequency, the angle rule of the complex power and the combined call.
double PhaseDegrees(CComplex z) {
    return std::atan2(z.im, z.re) * 180.0 / M_PI;
}

TEST(ProbeForwardModel, AirOnTheStandardProbe) {
    const ProbeModel m = probetest::Model(kStandardProbe);
    CComplex y;
    // The sample's admittance comes back through y, and the return value is the reference
    // admittance, which is 1 because y is normalized.
    const CComplex y0 = ProbeAdmittance(m, 1e9, CComplex(1.0, 0.0), y);
    EXPECT_EQ(y0.re, 1.0);
    EXPECT_EQ(y0.im, 0.0);
    EXPECT_NEAR(y.re, 1.1614e-8, 0.0001e-8);
    EXPECT_NEAR(y.im, 0.0059548, 0.0000001);
    const CComplex g1 = ModelReflection(m, 1e9, CComplex(1.0, 0.0));
    EXPECT_NEAR(CComplex::Abs(g1), 1.0, 0.5e-6);
    // An almost purely imaginary y gives the phase -2 atan(0.0059548), which is -0.0119 rad or
    // -0.68 degrees.
    EXPECT_NEAR(PhaseDegrees(g1), -0.68, 0.005);
    const CComplex g20 = ModelReflection(m, 20e9, CComplex(1.0, 0.0));
    EXPECT_NEAR(PhaseDegrees(g20), -14.2, 0.05);
    EXPECT_NEAR(CComplex::Abs(g20), 0.9965, 0.00005);
}

TEST(ProbeForwardModel, BothShapesAgreeWithTheirClosedForms) {
    // Loss is a negative imaginary part. Every real part is positive, so the principal root of the
    // closed form and the library's angle rule agree.
    const cd materials[] = {{1.0, 0.0},    {2.0, -0.002}, {10.0, -1.0},
                            {40.0, -20.0}, {78.0, -4.0},  {3.0, -3.0}};
    for (int type : {0, 1, 2, 3}) {
        const ProbeModel m = probetest::Model(type);
        for (double f : {50e6, 1e9, 7.5e9, 15e9}) {
            for (const cd& eps : materials) {
                CComplex y;
                ProbeAdmittance(m, f, CComplex(eps.real(), eps.imag()), y);
                const cd want = probetest::Admittance(m, f, eps);
                // The admittance is judged relative to its size, which changes greatly with
                // frequency and material; the reflection below is judged by absolute error.
                EXPECT_LT(probetest::RelativeError(cd(y.re, y.im), want), 1e-12)
                    << "type " << type << " f " << f << " eps " << eps;
                const CComplex g = ModelReflection(m, f, CComplex(eps.real(), eps.imag()));
                EXPECT_LT(std::abs(cd(g.re, g.im) - probetest::Reflection(m, f, eps)), 1e-12);
            }
        }
    }
}

TEST(ProbeForwardModel, SeriesModelAtZeroFrequencyIsAnOpen) {
    const ProbeModel m = probetest::Model(kHighTemperatureProbe);
    CComplex y;
    ProbeAdmittance(m, 0.0, CComplex(20.0, -3.0), y);
    // Frequency is a factor of the series admittance, so at 0 Hz y is exactly zero and the
    // reflection is (1 - 0) / (1 + 0) = 1.
    EXPECT_EQ(y.re, 0.0);
    EXPECT_EQ(y.im, 0.0);
    const CComplex g = ModelReflection(m, 0.0, CComplex(20.0, -3.0));
    EXPECT_EQ(g.re, 1.0);
    EXPECT_EQ(g.im, 0.0);
}

TEST(ProbeForwardModel, ImpedanceAnalyzerRunsTheSeriesModelOnEveryType) {
    ProbeModel m = probetest::Model(kSlimFormProbe);
    // Coefficients and model are chosen separately. Replacing the set alone would leave a slim
    // form probe on the polynomial, as the second half of the test shows.
    m.coef = *BuiltInCoefficients(kSlimFormProbe, "Z6620");
    m.seriesOnly = IsImpedanceAnalyzer("Z6620");
    const cd eps(12.0, -2.0);
    CComplex y;
    ProbeAdmittance(m, 3e9, CComplex(eps.real(), eps.imag()), y);
    EXPECT_LT(probetest::RelativeError(cd(y.re, y.im), probetest::SeriesAdmittance(m, 3e9, eps)),
              1e-12);
    // The same coefficients on a network analyzer: the fitted polynomial.
    m.seriesOnly = false;
    ProbeAdmittance(m, 3e9, CComplex(eps.real(), eps.imag()), y);
    EXPECT_LT(
        probetest::RelativeError(cd(y.re, y.im), probetest::PolynomialAdmittance(m, 3e9, eps)),
        1e-12);
}

TEST(ProbeForwardModel, SlopeIsTheDerivativeOfTheReflection) {
    for (int type : {0, 1, 2, 3}) {
        const ProbeModel m = probetest::Model(type);
        for (const cd& eps : {cd(2.0, -0.01), cd(25.0, -10.0), cd(70.0, -5.0)}) {
            const double f = 4e9;
            // A wide central difference of the closed form: its error is of order h^2.
            const cd h = 1e-4 * std::abs(eps);
            const cd want =
                (probetest::Reflection(m, f, eps + h) - probetest::Reflection(m, f, eps - h)) /
                (2.0 * h);
            const CComplex got = ReflectionSlope(m, f, CComplex(eps.real(), eps.imag()));
            EXPECT_LT(probetest::RelativeError(cd(got.re, got.im), want), 1e-5)
                << "type " << type << " eps " << eps;
        }
    }
}

TEST(ProbeForwardModel, PolynomialModelKeepsThePowerAngleRuleOffThePositiveHalfPlane) {
    const double f = 2e9;
    const cd rootTwo(std::sqrt(2.0), 0.0);
    // Power(eps, 0.5) there: a zero real part takes the angle +pi/2 whatever the sign of the
    // imaginary part; elsewhere it is the principal root.
    const struct {
        // The expected roots are written out so that std::sqrt does not decide the special cases.
        // For 0 - 4j the root squares to +4j, while 1e-300 - 5j, barely off the axis, already
        // takes the principal root.
        cd eps;
        cd root;
    } cases[] = {
        {{0.0, -4.0}, rootTwo + cd(0.0, std::sqrt(2.0))},
        {{0.0, 4.0}, rootTwo + cd(0.0, std::sqrt(2.0))},
        {{-3.0, -4.0}, {1.0, -2.0}},
        {{-3.0, 4.0}, {1.0, 2.0}},
        {{-4.0, 0.0}, {0.0, 2.0}},
        {{1e-300, -5.0}, std::sqrt(cd(1e-300, -5.0))},
        {{9.0, -40.0}, {5.0, -4.0}},
    };
    for (int type : {kSlimFormProbe, kPerformanceProbe}) {
        const ProbeModel m = probetest::Model(type);
        for (const auto& c : cases) {
            const double fG = f / 1e9;
            cd want(0.0, 0.0);
            // The reference sum uses the listed root in place of sqrt(eps), so a wrong angle shows
            // in every power from the first upward.
            for (int k = 0; k <= 5; ++k)
                want += cd(m.A(2 * k + 1), m.A(2 * k + 2)) * std::pow(fG * c.root, k);
            want /= fG;
            CComplex y;
            ProbeAdmittance(m, f, CComplex(c.eps.real(), c.eps.imag()), y);
            EXPECT_LT(probetest::RelativeError(cd(y.re, y.im), want), 1e-12)
                << "type " << type << " eps " << c.eps;
        }
    }
}

// Comparing bytes is stricter than ==: it tells -0 from 0, and it accepts a NaN that has the same
// bits, which == would reject.
bool SameBits(CComplex a, CComplex b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ProbeForwardModel, ReflectionAndSlopeTogetherGiveWhatEachGivesAlone) {
    const struct {
        int type;
        double f;
        cd eps;
    } cases[] = {
        {kStandardProbe, 3e9, {20.0, -4.0}},
        {kHighTemperatureProbe, 18e9, {2.5, -0.01}},
        // At 0 Hz the series model answers an open for every eps: the step doubles until it
        // overflows.
        {kHighTemperatureProbe, 0.0, {5.0, -1.0}},
        {kSlimFormProbe, 1e9, {60.0, -30.0}},
        {kPerformanceProbe, 12e9, {3.0, -0.2}},
        // Off the positive half-plane the polynomial model takes the power's own path.
        {kPerformanceProbe, 5e9, {0.0, -4.0}},
        {kSlimFormProbe, 5e9, {-2.0, 1.0}},
    };
    for (const auto& c : cases) {
        const ProbeModel m = probetest::Model(c.type);
        const CComplex eps(c.eps.real(), c.eps.imag());
        // The combined call must be interchangeable with the two separate ones to the last bit, so
        // no tolerance is allowed.
        const ReflectionAndSlope both = ModelReflectionAndSlope(m, c.f, eps);
        EXPECT_TRUE(SameBits(both.gamma, ModelReflection(m, c.f, eps)))
            << "type " << c.type << " f " << c.f << " eps " << c.eps;
        EXPECT_TRUE(SameBits(both.slope, ReflectionSlope(m, c.f, eps)))
            << "type " << c.type << " f " << c.f << " eps " << c.eps;
    }
}

} // namespace
