// Stored energies and wall losses against the closed cylinder's Q and against the
// filling factor that perturbation theory takes from the frequency shift.
#include "solvers/LossTangent.h"

#include "solvers/BesselZeros.h"
#include "solvers/BrentRoot.h"
#include "solvers/FrequencySearch.h"
#include "solvers/PermittivityRoot.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using cd = std::complex<double>;
using namespace splitcylinder;

SplitCylinderModel moderunGeometry(double a, double L, double d, double eps, int N = 10) {
    SplitCylinderModel m;
    m.N = m.NS = N;
    m.a = a;
    m.b = 1.2 * a;
    m.L = L;
    m.d = d;
    m.eps = eps;
    m.epsAir = kEpsAirModerun;
    return m;
}

// The lowest resonance of the model at its permittivity, refined to 1e-14.
double resonance(SplitCylinderModel m, double near) {
    const auto F = [&m](double f) { return freqseek::FNDET(m, f); };
    const double lo = near * (1 - 5e-3), hi = near * (1 + 5e-3);
    return brentRoot(F, lo, hi, F(lo), F(hi), 1e-14, 1000);
}

// Puts the model on its lowest resonance with the sample-term count chosen there.
void tune(SplitCylinderModel& m) {
    m.f = resonance(m, CALCFMODES(m, 1, CALCFC(m)).front());
    m.NS = CALCOPTIMALNS(m);
    m.f = resonance(m, m.f);
}

TEST(LossTangent, EmptyResonatorWallQIsTheClosedCylinders) {
    const struct {
        double a, L, sigma;
    } cases[] = {{0.019, 0.021, 5.8e7}, {0.0125, 0.0131, 3.7e7}, {0.02, 0.04, 1.0e7}};
    for (const auto& c : cases) {
        SplitCylinderModel m = moderunGeometry(c.a, c.L, 0.0, 2.0);
        tune(m);
        std::vector<cd> A, B;
        CALCCOEFFICIENTS(m, A, B);
        const LossSums s = lossSums(m, m.eps, c.sigma, A, B);
        const double qWalls = s.omega * (s.Ws + s.Wc) / (s.Pend + s.Pside + s.Pflange);

        // TE011 of a closed cylinder of length h: Q = w^3 mu^2 eps a^2 h / (4 Rs (a^2 beta^2 + a h
        // kc^2 / 2)).
        const double w = s.omega, h = 2 * c.L, kc = 3.831705970207512 / c.a,
                     beta = std::numbers::pi / h;
        const double eps = kEps0 * kEpsAirModerun;
        const double Rs = std::sqrt(w * kMu0 / (2 * c.sigma));
        const double expected = w * w * w * kMu0 * kMu0 * eps * c.a * c.a * h /
                                (4 * Rs * (c.a * c.a * beta * beta + c.a * h * kc * kc / 2));
        EXPECT_NEAR(qWalls, expected, 1e-7 * expected) << "a " << c.a;
        EXPECT_EQ(s.Ws, 0.0);
        EXPECT_EQ(s.Pflange, 0.0);
    }
}

TEST(LossTangent, SampleEnergyIsTheFillingFactorOfTheFrequencyShift) {
    // Perturbation theory: W_sample / W_total = -2 (eps / f) df/deps.
    for (double d : {1e-4, 5e-4, 1e-3}) {
        for (double eps : {2.0, 4.0, 10.0}) {
            SplitCylinderModel m = moderunGeometry(0.019, 0.021, d, eps);
            tune(m);
            std::vector<cd> A, B;
            CALCCOEFFICIENTS(m, A, B);
            const LossSums s = lossSums(m, eps, 5.8e7, A, B);
            const double filling = s.Ws / (s.Ws + s.Wc);
            const double step = 1e-5 * eps;
            SplitCylinderModel up = m, down = m;
            up.eps = eps + step;
            down.eps = eps - step;
            const double slope = (resonance(up, m.f) - resonance(down, m.f)) / (2 * step);
            const double expected = -2 * eps / m.f * slope;
            EXPECT_NEAR(filling, expected, 1e-4 * expected) << "d " << d << " eps " << eps;
            EXPECT_NEAR(s.D, s.omega * s.Ws, 1e-12 * s.D);
        }
    }
}

TEST(LossTangent, QRelationAndItsLimits) {
    SplitCylinderModel m = moderunGeometry(0.019, 0.021, 5e-4, 4.0);
    tune(m);
    const double sigma = 5.8e7;
    std::vector<cd> A, B;
    CALCCOEFFICIENTS(m, A, B);
    const LossSums s = lossSums(m, m.eps, sigma, A, B);
    const double qWalls = s.omega * (s.Ws + s.Wc) / (s.Pend + s.Pside + s.Pflange);
    const double filling = s.Ws / (s.Ws + s.Wc);

    // 1/Q = 1/Q_walls + filling * tan(delta).
    for (double tanDelta : {0.0, 1e-4, 2e-3, -1e-5}) {
        const double Q = 1.0 / (1.0 / qWalls + filling * tanDelta);
        EXPECT_NEAR(CALCTANS(m, m.eps, Q, sigma), tanDelta, 1e-12 + 1e-9 * std::fabs(tanDelta));
    }
    // Better walls leave more of the measured loss to the sample.
    const double Q = 15000.0;
    EXPECT_GT(CALCTANS(m, m.eps, Q, 2 * sigma), CALCTANS(m, m.eps, Q, sigma));
    EXPECT_GT(CALCTANS(m, m.eps, Q, sigma), CALCTANS(m, m.eps, Q, sigma / 2));
}

TEST(LossTangent, EigenvectorScaleDoesNotMatter) {
    SplitCylinderModel m = moderunGeometry(0.019, 0.021, 5e-4, 4.0);
    tune(m);
    std::vector<cd> A, B;
    CALCCOEFFICIENTS(m, A, B);
    const auto tanOf = [&](const std::vector<cd>& a, const std::vector<cd>& b) {
        const LossSums s = lossSums(m, m.eps, 5.8e7, a, b);
        return ((s.Ws + s.Wc) * s.omega / 12000.0 - s.Pend - s.Pside - s.Pflange) / s.D;
    };
    const double reference = tanOf(A, B);
    for (cd factor : {cd(-3.0, 0.0), cd(0.0, 1e-5), cd(1e8, -2e8)}) {
        std::vector<cd> a = A, b = B;
        for (cd& v : a)
            v *= factor;
        for (cd& v : b)
            v *= factor;
        EXPECT_NEAR(tanOf(a, b), reference, 1e-12 * std::fabs(reference));
    }
    // The chosen vector is the resonance matrix's null vector: both regions carry the mode.
    double normA = 0, normB = 0;
    for (cd v : A)
        normA += std::norm(v);
    for (cd v : B)
        normB += std::norm(v);
    EXPECT_GT(normA, 1e-6);
    EXPECT_GT(normB, 1e-6);
}

TEST(LossTangent, HighOrderTermsAgreeWithTheSumsInExtendedRange) {
    // One evanescent term alone, so far down the expansion that cosh^2 of its attenuation
    // over its region passes the range of a double; the sums of that term are formed here
    // as written, unscaled, in long double.
    using ld = long double;
    const struct {
        const char* region;
        double d;
        int terms;
        bool cavity; // the term is the last cavity term, else the last sample term
    } cases[] = {{"cavity", 0.000508, 110, true}, {"sample", 0.04, 130, false}};
    for (const auto& c : cases) {
        SplitCylinderModel m = moderunGeometry(0.019, 0.0205, c.d, 3.46, c.terms);
        m.f = 9.944305e9;
        const double sigma = 5.8e7;
        std::vector<cd> A(m.N), B(m.NS);
        (c.cavity ? A : B).back() = cd(0.6, -0.8); // |amplitude| = 1
        const LossSums s = lossSums(m, m.eps, sigma, A, B);

        const ld w = kTwoPi * m.f;
        const ld w2mu2 = w * w * static_cast<ld>(kMu0 * kMu0);
        const ld Rs = std::sqrt(w * kMu0 / 2.0L / sigma);
        const ld radius = c.cavity ? m.a : m.b;
        const ld x = CALCH(c.terms, 1.0).back();
        const ld h = x / radius;
        const ld k2 = w * w * kMu0 * kEps0 * (c.cavity ? m.epsAir : m.eps);
        const ld y = std::sqrt(h * h - k2); // beta = i y, also the region's last-term constant
        const ld j0 = besselJ0(static_cast<double>(x));
        ld expected[6] = {}; // Ws, Wc, Pend, Pside, Pflange, D
        if (c.cavity) {
            const ld L = m.L, d = m.d, a = m.a;
            const ld P = y * y / (std::cosh(y * L) * std::cosh(y * L));
            const ld T = (d - 2 * L) - std::sinh(y * d) / y + std::sinh(2 * y * L) / y;
            expected[1] = P * (a * a * m.epsAir * kPi * kEps0 / 4) * j0 * j0 * T;
            expected[2] = P * (a * a * Rs * kPi * y * y / w2mu2) * j0 * j0 * std::cosh(y * d / 2) *
                          std::cosh(y * d / 2);
            expected[3] = P * (Rs * kPi * a * h * h / (2 * w2mu2)) * j0 * j0 * T;
        } else {
            const ld d = m.d, a = m.a, b = m.b;
            const ld R = y * y / (std::cosh(y * d / 2) * std::cosh(y * d / 2));
            const ld Z = d + std::sinh(y * d) / y;
            const double ah = static_cast<double>(a * h);
            const ld j0a = besselJ0(ah), j1a = besselJ1(ah);
            const ld G =
                b * b * j0 * j0 - a * a * (j0a * j0a + j1a * j1a - (2 / (a * h)) * j0a * j1a);
            expected[0] = R * (b * b * m.eps * kPi * kEps0 / 4) * j0 * j0 * Z;
            expected[4] =
                R * (y * y * kPi * Rs / w2mu2) * G * std::sinh(y * d / 2) * std::sinh(y * d / 2);
            expected[5] = R * (b * b * w * kPi * kEps0 * m.eps / 4) * j0 * j0 * Z;
        }
        const double got[] = {s.Ws, s.Wc, s.Pend, s.Pside, s.Pflange, s.D};
        const char* names[] = {"Ws", "Wc", "Pend", "Pside", "Pflange", "D"};
        for (int k = 0; k < 6; ++k) {
            const double e = static_cast<double>(expected[k]);
            // The end-wall loss of a cavity term this far down is subnormal (near 1e-321),
            // so its digits go; beside the side-wall loss it counts for nothing.
            EXPECT_NEAR(got[k], e, 1e-11 * std::fabs(e) + 1e-300) << c.region << " " << names[k];
        }
        EXPECT_NE(c.cavity ? s.Wc : s.Ws, 0.0) << c.region << ": the term is not lost";
    }
}

} // namespace
