#include "tests/engine/models/LayerReference.h"
#include "tests/engine/models/ModelCalls.h"
#include "tests/engine/models/ModelFixture.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace {

using namespace velloran::engine;

using modeltest::cd;
using modeltest::FromEngine;
using modeltest::IsUnsolved;

struct Backed {
    const char* name;
    double fc;
    double d;
    cd eps;       // engine sign
    bool shorted; // else the load below
    double fStart, fStop;
    int points;
    double relaxation = 0.0; // Debye strength; 0 for a constant eps
};

cd EpsAt(const Backed& b, double f) {
    return modeltest::Debye(b.eps, b.relaxation, f);
}

// A repeatable termination: a mismatch behind a little delay.
cd Load(double f) {
    return std::polar(0.6, -2.0 * std::numbers::pi * f * 0.1e-9);
}

cd Reflection(const Backed& b, double f, cd eps) {
    const layerref::Chain m = layerref::OfLayer(f, b.fc, {b.d, eps, 1.0});
    return b.shorted ? layerref::ShortBacked(m) : layerref::Backed(m, Load(f));
}

struct Measured {
    CFreqList f;
    CData sample;
    CData backing;
};

Measured Measure(const Backed& b) {
    Measured m;
    m.f = modeltest::LinearSweep(b.fStart, b.fStop, b.points);
    m.sample = modeltest::Fill(m.f, [&](double f) { return Reflection(b, f, EpsAt(b, f)); });
    m.backing = modeltest::Fill(m.f, [&](double f) { return b.shorted ? cd(-1.0, 0.0) : Load(f); });
    return m;
}

double Tolerance(const Backed& b, double f) {
    const double s = modeltest::Sensitivity([&](cd e) { return Reflection(b, f, e); }, EpsAt(b, f));
    return 3e-12 / s + 1e-11 * std::abs(EpsAt(b, f));
}

// Each sweep passes a half-wavelength resonance of its sample.
const Backed kBacked[] = {
    {"short-backed 5 mm, coax", 0.0, 0.005, {4.0, -0.1}, true, 1e9, 20e9, 401},
    {"short-backed 7 mm, waveguide", 6.557e9, 0.007, {4.0, -0.1}, true, 8.2e9, 12.4e9, 201},
    {"short-backed thick lossy", 0.0, 0.012, {9.0, -1.2}, true, 0.5e9, 12e9, 601},
    {"arbitrary backing 3 mm", 0.0, 0.003, {6.0, -0.3}, false, 1e9, 26e9, 501},
    {"short-backed dispersive", 0.0, 0.005, {4.0, -0.1}, true, 1e9, 20e9, 401, 1.5},
    {"arbitrary backing dispersive", 0.0, 0.003, {6.0, -0.3}, false, 1e9, 26e9, 501, 2.0},
};

TEST(ReflectionOnly, RecoversThePermittivityOfABackedSample) {
    for (const Backed& b : kBacked) {
        SCOPED_TRACE(b.name);
        const Measured m = Measure(b);
        modeltest::Models line;
        CData eps;
        line.CalculateReflectionOnly(m.sample, m.backing, eps, b.d, b.fc, m.f, b.points);
        ASSERT_EQ(eps.GetSize(), b.points);
        for (int i = 0; i < b.points; ++i) {
            const double tol = Tolerance(b, m.f[i]);
            const cd e0 = EpsAt(b, m.f[i]);
            ASSERT_NEAR(eps[i].re, e0.real(), tol) << "point " << i;
            ASSERT_NEAR(eps[i].im, -e0.imag(), tol) << "point " << i;
        }
        EXPECT_GE(slabref::ElectricalLength(b.fStop, b.fc, b.d, std::conj(b.eps), 1.0),
                  std::numbers::pi);
    }
}

// The estimate's sign: the fields keep the loss positive, the iteration starts from
// e' - j e''. Starting right at the material, every point is solved at once.
TEST(ReflectionOnly, StartsFromTheEstimateFields) {
    const Backed& b = kBacked[0];
    const Measured m = Measure(b);
    modeltest::Models line;
    line.estimate.estimateVerified = true;
    line.estimate.estimateEpsReal = 4.0;
    line.estimate.estimateEpsImag = 0.1;
    CData eps;
    line.CalculateReflectionOnly(m.sample, m.backing, eps, b.d, b.fc, m.f, b.points);
    for (int i = 0; i < b.points; ++i) {
        const double tol = Tolerance(b, m.f[i]);
        ASSERT_NEAR(eps[i].re, 4.0, tol) << i;
        ASSERT_NEAR(eps[i].im, 0.1, tol) << i;
    }
    // A small estimate takes small steps (at most |eps| / 20 each) but still arrives.
    line.estimate.estimateEpsReal = 0.05;
    line.estimate.estimateEpsImag = 0.0;
    line.CalculateReflectionOnly(m.sample, m.backing, eps, b.d, b.fc, m.f, 3);
    EXPECT_NEAR(eps[0].re, 4.0, Tolerance(b, m.f[0]));
}

// A step changes eps by at most a twentieth of its size, so from 1e-22 the material is more
// than 1000 steps away: within the first point's 5000, beyond the limit of every later point.
// A later point that fails leaves its iterate near 0.15, from where the next point would
// arrive; it fails too because it starts again from the estimate.
TEST(ReflectionOnly, StepsOfATwentiethTheLimitsAndTheRestartBoundTheIteration) {
    const Backed b = {"short-backed", 0.0, 0.005, {4.0, -0.1}, true, 1e9, 1.15e9, 4};
    Measured m = Measure(b);
    modeltest::Models line;
    line.estimate.estimateVerified = true;
    line.estimate.estimateEpsReal = 1e-22;
    line.estimate.estimateEpsImag = 0.0;
    CData eps;
    line.CalculateReflectionOnly(m.sample, m.backing, eps, b.d, b.fc, m.f, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(eps[i].re, 4.0, Tolerance(b, m.f[i])) << i;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m.sample[0] = CComplex(nan, nan);
    line.CalculateReflectionOnly(m.sample, m.backing, eps, b.d, b.fc, m.f, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(IsUnsolved(eps[i])) << i;
    }
}

TEST(ReflectionOnly, AnUnsolvablePointIsMarkedAndTheNextStartsFromTheEstimate) {
    const Backed& b = kBacked[0];
    Measured m = Measure(b);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m.sample[100] = CComplex(nan, nan);
    modeltest::Models line;
    CData eps;
    line.CalculateReflectionOnly(m.sample, m.backing, eps, b.d, b.fc, m.f, b.points);
    EXPECT_TRUE(IsUnsolved(eps[100]));
    for (int i = 0; i < b.points; ++i) {
        if (i != 100) {
            const double tol = Tolerance(b, m.f[i]);
            ASSERT_NEAR(eps[i].re, 4.0, tol) << i;
            ASSERT_NEAR(eps[i].im, 0.1, tol) << i;
        }
    }
}

// A sample of no thickness reflects the backing whatever its permittivity: nothing to solve
// for, each point is marked and the call returns.
TEST(ReflectionOnly, AReflectionThatNoPermittivityChangesIsMarked) {
    const Backed& b = kBacked[0];
    const Measured m = Measure(b);
    modeltest::Models line;
    CData eps;
    line.CalculateReflectionOnly(m.sample, m.backing, eps, 0.0, 0.0, m.f, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(IsUnsolved(eps[i])) << i;
    }
}

TEST(ReflectionOnly, DerivativeOfTheBackedReflectionMatchesTheSlope) {
    modeltest::Models line;
    for (const Backed& b : kBacked) {
        SCOPED_TRACE(b.name);
        const double f = 0.5 * (b.fStart + b.fStop);
        const CComplex load = modeltest::ToEngine(b.shorted ? cd(-1.0, 0.0) : Load(f));
        const CComplex d = BackedSlabReflectionDerivEps(
            line.constants, load, b.d, b.fc, f, modeltest::ToEngine(b.eps), CComplex(1.0, 0.0));
        const double h = 1e-5;
        const cd ref = (Reflection(b, f, b.eps + h) - Reflection(b, f, b.eps - h)) / (2.0 * h);
        EXPECT_NEAR(d.re, ref.real(), 1e-6 * std::abs(ref));
        EXPECT_NEAR(d.im, ref.imag(), 1e-6 * std::abs(ref));
    }
}

// Slab inversion: eps and mu from a slab's own S11 and S21, the phase branch followed over
// several turns of the transmission.
TEST(SlabInversion, RecoversPermittivityAndPermeabilityOverSeveralTurns) {
    struct Case {
        const char* name;
        double fc, d;
        cd eps, mu;
        double fStart, fStop;
        int points;
        bool estimateGiven;
    };
    const Case cases[] = {
        {"20 mm, 1 to 20.5 GHz, estimate given",
         0.0,
         0.020,
         {3.0, -0.2},
         {1.5, -0.1},
         1e9,
         20.5e9,
         40,
         true},
        {"same, estimate from the delay",
         0.0,
         0.020,
         {3.0, -0.2},
         {1.5, -0.1},
         1e9,
         20.5e9,
         400,
         false},
        {"waveguide", 6.557e9, 0.020, {4.0, -0.1}, {1.2, -0.05}, 8.2e9, 12.4e9, 201, true},
        {"non-magnetic", 0.0, 0.025, {2.5, -0.05}, {1.0, 0.0}, 0.5e9, 18e9, 351, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CFreqList f = modeltest::LinearSweep(c.fStart, c.fStop, c.points);
        const CData s11 = modeltest::Fill(
            f, [&](double fi) { return slabref::Compute(fi, c.fc, c.d, c.eps, c.mu).s11; });
        const CData s21 = modeltest::Fill(
            f, [&](double fi) { return slabref::Compute(fi, c.fc, c.d, c.eps, c.mu).s21; });
        modeltest::Models line;
        if (c.estimateGiven) {
            line.estimate.estimateVerified = true;
            line.estimate.estimateEpsReal = 3.1;
            line.estimate.estimateEpsImag = 0.2;
            line.estimate.estimateMuReal = 1.4;
            line.estimate.estimateMuImag = 0.1;
        }
        CData eps, mu;
        line.InvertSlabSParameters(s11, s21, eps, mu, c.d, c.fc, f, c.points);
        ASSERT_EQ(eps.GetSize(), c.points);
        for (int i = 0; i < c.points; ++i) {
            const double mag11 = std::abs(FromEngine(s11[i]));
            const double tol = 4e-15 / mag11 + 4e-14;
            ASSERT_NEAR(eps[i].re, c.eps.real(), tol * std::abs(c.eps)) << "point " << i;
            ASSERT_NEAR(eps[i].im, -c.eps.imag(), tol * std::abs(c.eps)) << "point " << i;
            ASSERT_NEAR(mu[i].re, c.mu.real(), tol * std::abs(c.mu)) << "point " << i;
            ASSERT_NEAR(mu[i].im, -c.mu.imag(), tol * std::abs(c.mu)) << "point " << i;
        }
        // The transmission turned more than twice: the branch moved at least twice.
        EXPECT_GE(slabref::ElectricalLength(c.fStop, c.fc, c.d, std::conj(c.eps), std::conj(c.mu)) /
                      (2.0 * std::numbers::pi),
                  c.fc == 0.0 ? 2.0 : 1.0);
    }
}

} // namespace
