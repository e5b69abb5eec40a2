#include "tests/engine/models/ModelCalls.h"
#include "tests/engine/models/ModelFixture.h"
#include "tests/engine/models/SlabReference.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace {

using namespace velloran::engine;

using modeltest::IsUnsolved;
using slabref::cd;

struct Sweep {
    const char* name;
    double fc;
    double d;
    cd eps; // engine sign: loss negative
    cd mu;
    double fStart;
    double fStop;
    int points;
};

struct Measured {
    CFreqList f;
    CData s11;
    CData s21;
};

Measured Measure(const Sweep& w) {
    Measured m;
    for (int i = 0; i < w.points; ++i) {
        const double f = w.fStart + (w.fStop - w.fStart) * i / (w.points - 1);
        const slabref::Slab s = slabref::Compute(f, w.fc, w.d, w.eps, w.mu);
        m.f.Add(f);
        m.s11.Add(CComplex(s.s11.real(), s.s11.imag()));
        m.s21.Add(CComplex(s.s21.real(), s.s21.imag()));
    }
    return m;
}

// Sweeps across several half-wavelength resonances of the sample.
const Sweep kSweeps[] = {
    {"coax 10 mm", 0.0, 0.010, {2.5, -0.05}, {1.0, 0.0}, 100e6, 20e9, 401},
    {"coax 50 mm", 0.0, 0.050, {2.5, -0.05}, {1.0, 0.0}, 100e6, 20e9, 1601},
    {"waveguide 14 mm", 6.557e9, 0.014, {3.0, -0.2}, {1.5, -0.1}, 8.2e9, 12.4e9, 201},
    {"free space magnetic", 0.0, 0.008, {12.0, -1.5}, {2.0, -0.6}, 1e9, 18e9, 801},
};

} // namespace

TEST(NicolsonRoss, RecoversPermittivityAndPermeabilityAwayFromResonances) {
    for (const Sweep& w : kSweeps) {
        SCOPED_TRACE(w.name);
        const Measured m = Measure(w);
        modeltest::Models line;
        CData eps, mu;
        eps.SetSize(w.points);
        mu.SetSize(w.points);
        line.CalculateNrwModel(m.s11, m.s21, eps, mu, w.d, w.fc, m.f, w.points);

        int nearResonance = 0;
        for (int i = 0; i < w.points; ++i) {
            const double mag11 = std::abs(cd(m.s11[i].re, m.s11[i].im));
            // Near a resonance S11 vanishes and the reflection root loses digits as 1/|S11|.
            if (mag11 < 0.05) {
                ++nearResonance;
                continue;
            }
            // Double precision end to end: a few units of 1e-15, more as S11 shrinks.
            const double tol = 2e-15 / mag11 + 2e-14;
            EXPECT_NEAR(eps[i].re, w.eps.real(), tol * std::abs(w.eps)) << "point " << i;
            EXPECT_NEAR(eps[i].im, -w.eps.imag(), tol * std::abs(w.eps)) << "point " << i;
            EXPECT_NEAR(mu[i].re, w.mu.real(), tol * std::abs(w.mu)) << "point " << i;
            EXPECT_NEAR(mu[i].im, -w.mu.imag(), tol * std::abs(w.mu)) << "point " << i;
        }
        // The sweep really crosses half-wavelength resonances of the sample.
        const int first = static_cast<int>(std::floor(
            slabref::ElectricalLength(w.fStart, w.fc, w.d, std::conj(w.eps), std::conj(w.mu)) /
            std::numbers::pi));
        const int last = static_cast<int>(std::floor(
            slabref::ElectricalLength(w.fStop, w.fc, w.d, std::conj(w.eps), std::conj(w.mu)) /
            std::numbers::pi));
        EXPECT_GE(last - first, 1);
        EXPECT_LT(nearResonance, w.points / 4);
    }
}

TEST(NicolsonRoss, EstimateIsTheSquaredDelayOfTheLargestTimeResponse) {
    for (const Sweep& w : kSweeps) {
        SCOPED_TRACE(w.name);
        const Measured m = Measure(w);
        const int n = w.points;
        // Second method: the delay sums written out directly.
        const double dt = 1.0 / (10.0 * (m.f[n - 1] - m.f[0]));
        int best = 0;
        double bestMag = -1.0;
        for (int j = 0; j < n / 2; ++j) {
            double ar = 0.0, ai = 0.0;
            for (int i = 0; i < n; ++i) {
                const double arg = 6.28318530717958 * m.f[i] * (j * dt);
                ar += m.s21[i].re * std::cos(arg);
                ai += m.s21[i].im * std::sin(arg);
            }
            const double mag = std::sqrt(ar * ar + ai * ai);
            if (mag > bestMag) {
                best = j;
                bestMag = mag;
            }
        }
        modeltest::Models line;
        const CComplex e = line.EstimateFromTimeDelay(m.f, w.d, m.s21, n);
        const double x = best * dt * 299792458.0 / w.d;
        EXPECT_EQ(e.re, x * x);
        EXPECT_EQ(e.im, 0.0);
        // Plausible: near the sample's eps*mu (group delay), within the delay grid.
        EXPECT_GT(e.re, 0.5 * std::real(w.eps * w.mu));
        EXPECT_LT(e.re, 2.0 * std::real(w.eps * w.mu));
    }
    // A response with its peak at delay 0 gives 1 + j0.
    modeltest::Models line;
    CFreqList f;
    CData flat;
    for (int i = 0; i < 64; ++i) {
        f.Add(1e9 + i * 1e8);
        flat.Add(CComplex(1.0, 0.0));
    }
    const CComplex e = line.EstimateFromTimeDelay(f, 0.01, flat, 64);
    EXPECT_EQ(e.re, 1.0);
    EXPECT_EQ(e.im, 0.0);
}

TEST(NicolsonRoss, StartingBranchCountsWholeGuidedWavelengths) {
    modeltest::Models line;
    const struct {
        double fc, f0, d;
        double epsReal, muReal;
        int branch;
    } cases[] = {
        // f0 d / c * sqrt(eps mu - (fc/f0)^2), floored.
        {0.0, 1e9, 0.1, 4.0, 1.0, 0},  // 0.667
        {0.0, 10e9, 0.1, 4.0, 1.0, 6}, // 6.67
        {0.0, 10e9, 0.1, 1.0, 1.0, 3}, // 3.34
        {6.557e9, 8.2e9, 0.05, 4.5, 1.0, 2}, {0.0, 1e9, 0.01, 1.0, 1.0, 0},
    };
    for (const auto& c : cases) {
        const double expect = std::floor(
            c.f0 * c.d / 299792458.0 * std::sqrt(c.epsReal * c.muReal - std::pow(c.fc / c.f0, 2)));
        ASSERT_EQ(expect, c.branch);
        EXPECT_EQ(line.InitialBranchIndex(c.fc, c.f0, CComplex(c.epsReal, 0.0),
                                          CComplex(c.muReal, 0.0), c.d),
                  c.branch);
    }
    // An estimate that is not a number starts on the principal branch.
    EXPECT_EQ(line.InitialBranchIndex(0.0, 1e9, CComplex(NAN, 0.0), CComplex(1.0, 0.0), 0.01), 0);
}

// Points built from a chosen interface reflection and transmission term, so the phase of 1/T
// at each point is set directly and the unwrapping rule can be followed step by step: each
// phase goes to the whole turn nearest the previous one, up or down, and from a step of more
// than three eighths of a turn on (nearly half a turn, which its alias would be as well) the
// points are marked.
TEST(NicolsonRoss, UnwrapsToTheNearestTurnAndMarksAStepNearHalfATurn) {
    const double d = 0.01;
    const double gamma = 0.3;
    const double twoPi = 2.0 * std::numbers::pi;
    const double marked = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> phase;    // arg(1/T) at each point, in (-pi, pi]
        std::vector<double> expected; // the unwrapped phase, NaN where marked
    };
    const Case cases[] = {
        {"steps", {0.5, -0.499, -1.6, 3.0, -3.0}, {0.5, -0.499, -1.6, 3.0 - twoPi, -3.0}},
        {"first point below -1 kept", {-1.5, -1.0}, {-1.5, -1.0}},
        {"upward wrap taken down", {-2.0, 2.5}, {-2.0, 2.5 - twoPi}},
        {"downward wrap taken up", {1.5, -2.9}, {1.5, -2.9 + twoPi}},
        {"drop just over one", {2.0, 0.998}, {2.0, 0.998}},
        {"step just under three eighths of a turn", {0.0, 2.35, 0.0}, {0.0, 2.35, 0.0}},
        {"step just over three eighths of a turn", {0.0, 2.36, 0.0}, {0.0, marked, marked}},
        {"drop near half a turn", {2.0, -1.2, -1.0}, {2.0, marked, marked}},
        {"rise near half a turn", {-0.5, 3.1, 3.1}, {-0.5, marked, marked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.phase.size());
        CFreqList f;
        CData s11, s21;
        for (int i = 0; i < n; ++i) {
            const double fi = 1e9 * (i + 1);
            const cd t = std::polar(0.9, -c.phase[i]); // 1/T has the phase +phase
            const cd den = 1.0 - gamma * gamma * t * t;
            const cd r = gamma * (1.0 - t * t) / den;
            const cd x = t * (1.0 - gamma * gamma) / den;
            f.Add(fi);
            s11.Add(CComplex(r.real(), r.imag()));
            s21.Add(CComplex(x.real(), x.imag()));
        }
        modeltest::Models line;
        // The operator's estimate eps*mu = 1 starts on branch 0 at 1 GHz in 1 cm.
        modeltest::ScriptedConfirmation op;
        op.AnswerEstimate(1.0, 0.0, 1.0, 0.0);
        line.verifyEstimate = true;
        line.script = &op;
        CData eps, mu;
        line.CalculateNrwModel(s11, s21, eps, mu, d, 0.0, f, n);
        for (int i = 0; i < n; ++i) {
            if (std::isnan(c.expected[i])) {
                EXPECT_TRUE(IsUnsolved(eps[i]) && IsUnsolved(mu[i])) << "point " << i;
                continue;
            }
            // The recovered material's electrical length is the unwrapped phase (its sign is
            // chosen so that the wave travels forward).
            const double length = slabref::ElectricalLength(f[i], 0.0, d, cd(eps[i].re, eps[i].im),
                                                            cd(mu[i].re, mu[i].im));
            EXPECT_NEAR(length, std::fabs(c.expected[i]), 1e-9) << "point " << i;
        }
    }
}

TEST(NicolsonRoss, OperatorEstimateMovesOnlyTheStartingBranch) {
    const Sweep w = kSweeps[0];
    const Measured m = Measure(w);
    CData epsAuto, muAuto, epsOp, muOp;
    {
        modeltest::Models line;
        line.CalculateNrwModel(m.s11, m.s21, epsAuto, muAuto, w.d, w.fc, m.f, w.points);
    }
    modeltest::ScriptedConfirmation op;
    // eps*mu = 900 at 100 MHz in 10 mm: 0.1 wavelengths, still branch 0: same results.
    op.AnswerEstimate(900.0, 0.0, 1.0, 0.0);
    // eps*mu = 8100: 0.3 wavelengths ... branch 0 again; 1e6: 3.3 wavelengths, branch 3.
    op.AnswerEstimate(1e6, 0.0, 1.0, 0.0);
    modeltest::Models line;
    line.verifyEstimate = true;
    line.script = &op;
    line.CalculateNrwModel(m.s11, m.s21, epsOp, muOp, w.d, w.fc, m.f, w.points);
    ASSERT_EQ(op.asked, 1);
    for (int i = 0; i < w.points; ++i) {
        EXPECT_EQ(epsOp[i].re, epsAuto[i].re);
        EXPECT_EQ(muOp[i].im, muAuto[i].im);
    }
    EXPECT_EQ(line.estimate.estimateEpsReal, 900.0);
    // Same calculation: no second prompt, the estimate stands.
    CData epsAgain, muAgain;
    line.CalculateNrwModel(m.s11, m.s21, epsAgain, muAgain, w.d, w.fc, m.f, w.points);
    EXPECT_EQ(op.asked, 1);
    // A new calculation asks again; three branches up, the electrical length grows by 6 pi.
    line.estimate.estimateVerified = false;
    line.CalculateNrwModel(m.s11, m.s21, epsAgain, muAgain, w.d, w.fc, m.f, w.points);
    ASSERT_EQ(op.asked, 2);
    for (int i = 0; i < w.points; i += 50) {
        const double base = slabref::ElectricalLength(
            m.f[i], 0.0, w.d, cd(epsAuto[i].re, epsAuto[i].im), cd(muAuto[i].re, muAuto[i].im));
        const double shifted = slabref::ElectricalLength(
            m.f[i], 0.0, w.d, cd(epsAgain[i].re, epsAgain[i].im), cd(muAgain[i].re, muAgain[i].im));
        EXPECT_NEAR(shifted - base, 3.0 * 2.0 * std::numbers::pi, 1e-8) << "point " << i;
    }
}

TEST(NicolsonRoss, DegenerateInputsNeitherHangNorReadOutside) {
    modeltest::Models line;
    CFreqList f;
    CData s11, s21, eps, mu;
    line.CalculateNrwModel(s11, s21, eps, mu, 0.01, 0.0, f, 10); // nothing to compute
    EXPECT_EQ(eps.GetSize(), 0);
    // One frequency has no delay to resolve: the estimate comes from the reflection.
    f.Add(5e9);
    s11.Add(CComplex(0.2, 0.1));
    s21.Add(CComplex(0.7, -0.3));
    line.CalculateNrwModel(s11, s21, eps, mu, 0.01, 0.0, f, 1);
    EXPECT_TRUE(std::isfinite(line.estimate.estimateEpsReal));
    EXPECT_GE(line.estimate.estimateEpsReal, 1.0);
    ASSERT_EQ(eps.GetSize(), 1);
    EXPECT_TRUE(std::isfinite(eps[0].re));
    // A transmission of zero and a reflection of zero: values by the complex rules, no hang.
    f.Add(6e9);
    s11.Add(CComplex(0.0, 0.0));
    s21.Add(CComplex(0.0, 0.0));
    line.CalculateNrwModel(s11, s21, eps, mu, 0.01, 0.0, f, 2);
    EXPECT_EQ(eps.GetSize(), 2);
}

TEST(NicolsonRoss, AbsurdStartingBranchIsUnwrappedWithoutLooping) {
    // A negative thickness with an enormous operator estimate puts the starting branch at the
    // bottom of the integer range: some 1e10 radians below the first phase.
    const Sweep w = kSweeps[0];
    const Measured m = Measure(w);
    modeltest::ScriptedConfirmation op;
    op.AnswerEstimate(1e30, 0.0, 1.0, 0.0);
    modeltest::Models line;
    line.verifyEstimate = true;
    line.script = &op;
    EXPECT_EQ(line.InitialBranchIndex(0.0, m.f[0], CComplex(1e30, 0.0), CComplex(1.0, 0.0), -w.d),
              std::numeric_limits<int>::min());
    CData eps, mu;
    line.CalculateNrwModel(m.s11, m.s21, eps, mu, -w.d, w.fc, m.f, w.points);
    ASSERT_EQ(eps.GetSize(), w.points);
    for (int i = 0; i < w.points; ++i) {
        EXPECT_TRUE(std::isfinite(eps[i].re) && std::isfinite(mu[i].re)) << "point " << i;
    }
}

// A long sweep runs its independent point passes on several cores: every point must come out as
// a short sweep computed on one thread gives it (a prefix of the sweep shares its branch).
TEST(NicolsonRoss, ALongSweepOnSeveralCoresGivesEveryPointToTheBit) {
    const Sweep w{"coax 30 mm long", 0.0, 0.030, {2.5, -0.05}, {1.2, -0.02}, 100e6, 20e9, 70001};
    const Measured m = Measure(w);
    auto solve = [&](int count, CData& eps, CData& mu) {
        modeltest::Models line;
        line.estimate.estimateVerified = true;
        line.estimate.estimateEpsReal = 2.5;
        line.estimate.estimateEpsImag = 0.05;
        line.estimate.estimateMuReal = 1.2;
        line.estimate.estimateMuImag = 0.02;
        eps.SetSize(count);
        mu.SetSize(count);
        line.CalculateNrwModel(m.s11, m.s21, eps, mu, w.d, w.fc, m.f, count);
    };
    CData epsLong, muLong, epsShort, muShort;
    solve(w.points, epsLong, muLong);
    // One thread for 30,000 points; the long sweep hands points past its first slice to others.
    constexpr int kShort = 30000;
    solve(kShort, epsShort, muShort);
    for (int i = 0; i < kShort; ++i) {
        ASSERT_EQ(epsLong[i].re, epsShort[i].re) << i;
        ASSERT_EQ(epsLong[i].im, epsShort[i].im) << i;
        ASSERT_EQ(muLong[i].re, muShort[i].re) << i;
        ASSERT_EQ(muLong[i].im, muShort[i].im) << i;
    }
    // And the far end of the long sweep, computed by another thread, is still the material.
    EXPECT_NEAR(epsLong[w.points - 2].re, 2.5, 1e-9);
    EXPECT_NEAR(muLong[w.points - 2].re, 1.2, 1e-9);
}
