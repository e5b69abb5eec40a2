// The resonance fit on curves written here: a coarse sweep where reading the half-power points
// between sweep points is several per cent off, a sweep with noise and a phase slope from the
// cables, and the refusals.
#include "methods/cavity/engine/ResonanceFit.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using cplx = std::complex<double>;

// S21 of a series resonator with cables: p e^{-j w tau} / (1 + j Q (f/f0 - f0/f)).
std::vector<cplx> Curve(const std::vector<double>& f, double f0, double q, double peak,
                        double delay, double noise, unsigned stream) {
    std::mt19937 random(stream);
    std::normal_distribution<double> n(0.0, noise);
    std::vector<cplx> s(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) {
        const cplx cable = std::polar(1.0, -2 * M_PI * f[i] * delay);
        s[i] = peak * cable / cplx(1.0, q * (f[i] / f0 - f0 / f[i])) + cplx(n(random), n(random));
    }
    return s;
}

std::vector<double> Sweep(double centre, double span, int points) {
    std::vector<double> f(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i)
        f[i] = centre - span / 2 + span * i / (points - 1);
    return f;
}

TEST(ResonanceFit, ACoarseSweepGivesQToAFractionOfAPerCent) {
    struct Case {
        double f0, q, bandwidths, offset; // the sweep's centre off the peak, in bandwidths
        int points;
    };
    for (const Case c : {Case{2.45e9, 3000, 20, 0.3, 101}, Case{9.1e9, 25000, 12, -0.45, 61},
                         Case{600e6, 150, 8, 0.1, 201}}) {
        const double bw = c.f0 / c.q;
        const auto f = Sweep(c.f0 + c.offset * bw, c.bandwidths * bw, c.points);
        const auto s21 = Curve(f, c.f0, c.q, 0.05, 3e-9, 0.0, 1);
        const cavity::FitResult fit = cavity::FitResonance(f, s21);
        ASSERT_TRUE(fit.ok) << fit.error;
        EXPECT_NEAR(fit.frequency, c.f0, 1e-8 * c.f0);
        EXPECT_NEAR(fit.q, c.q, 1e-4 * c.q);
        EXPECT_NEAR(fit.peak, 0.05, 1e-6);
    }
}

TEST(ResonanceFit, NoiseOfHalfAPerCentOfThePeakStillGivesQWithinOnePerCent) {
    const double f0 = 5.2e9, q = 8000, bw = f0 / q;
    const auto f = Sweep(f0, 10 * bw, 401);
    for (unsigned stream = 1; stream <= 5; ++stream) {
        const auto s21 = Curve(f, f0, q, 0.1, 5e-9, 0.0005, stream);
        const cavity::FitResult fit = cavity::FitResonance(f, s21);
        ASSERT_TRUE(fit.ok) << fit.error;
        EXPECT_NEAR(fit.frequency, f0, 1e-6 * f0) << stream;
        EXPECT_NEAR(fit.q, q, 0.01 * q) << stream;
    }
}

TEST(ResonanceFit, ASweepWithoutTheWholePeakIsRefused) {
    const double f0 = 2.45e9, q = 3000, bw = f0 / q;
    struct Case {
        double centre, span;
        int points;
    };
    for (const Case c : {Case{f0 + 3 * bw, 4 * bw, 201},   // the lower half-power point missed
                         Case{f0 - 50 * bw, 10 * bw, 201}, // no peak at all
                         Case{f0, 4000 * bw, 201},         // the peak between two points
                         Case{f0, 10 * bw, 4}}) {
        const auto f = Sweep(c.centre, c.span, c.points);
        const cavity::FitResult fit = cavity::FitResonance(f, Curve(f, f0, q, 0.1, 0, 0, 1));
        EXPECT_FALSE(fit.ok) << c.centre << " " << c.span;
        EXPECT_FALSE(fit.error.empty());
    }
}

} // namespace
