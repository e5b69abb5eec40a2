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

struct Sweep {
    const char* name;
    double fc;
    double d;
    cd eps; // engine sign: loss negative
    double fStart;
    double fStop;
    int points;
    double relaxation = 0.0; // Debye strength; 0 for a constant eps
};

// Each sweep crosses half-wavelength resonances of its sample.
const Sweep kSweeps[] = {
    {"coax 10 mm", 0.0, 0.010, {2.5, -0.05}, 100e6, 20e9, 401},
    {"coax 50 mm", 0.0, 0.050, {2.5, -0.05}, 100e6, 20e9, 1601},
    {"waveguide 14 mm", 6.557e9, 0.014, {3.0, -0.2}, 8.2e9, 12.4e9, 201},
    {"free space lossy 8 mm", 0.0, 0.008, {12.0, -1.5}, 1e9, 18e9, 801},
    {"coax 10 mm dispersive", 0.0, 0.010, {2.5, -0.05}, 100e6, 20e9, 801, 1.5},
    {"waveguide 14 mm dispersive", 6.557e9, 0.014, {3.0, -0.2}, 8.2e9, 12.4e9, 201, 1.0},
};

cd EpsAt(const Sweep& w, double f) {
    return modeltest::Debye(w.eps, w.relaxation, f);
}

cd SlabS21(const Sweep& w, double f, cd eps) {
    return slabref::Compute(f, w.fc, w.d, eps, 1.0).s21;
}

struct Measured {
    CFreqList f;
    CData s11;
    CData s21;
};

Measured Measure(const Sweep& w) {
    Measured m;
    m.f = modeltest::LinearSweep(w.fStart, w.fStop, w.points);
    m.s11 = modeltest::Fill(
        m.f, [&](double f) { return slabref::Compute(f, w.fc, w.d, EpsAt(w, f), 1.0).s11; });
    m.s21 = modeltest::Fill(m.f, [&](double f) { return SlabS21(w, f, EpsAt(w, f)); });
    return m;
}

// The error of eps that the residual target 1e-6 allows at a point, with a margin.
double Tolerance(const std::function<cd(cd)>& model, cd eps) {
    return 3e-6 / modeltest::Sensitivity(model, eps) + 1e-10 * std::abs(eps);
}

TEST(FastTransmission, RecoversThePermittivityAcrossResonances) {
    for (const Sweep& w : kSweeps) {
        SCOPED_TRACE(w.name);
        const Measured m = Measure(w);
        modeltest::Models line;
        line.SetNumPoints(w.points);
        CData eps, mu;
        line.CalculateFastModel(m.s11, m.s21, eps, mu, w.d, w.fc, m.f, w.points);
        ASSERT_EQ(eps.GetSize(), w.points);
        for (int i = 0; i < w.points; ++i) {
            const cd e0 = EpsAt(w, m.f[i]);
            const double tol = Tolerance([&](cd e) { return SlabS21(w, m.f[i], e); }, e0);
            ASSERT_NEAR(eps[i].re, e0.real(), tol) << "point " << i;
            ASSERT_NEAR(eps[i].im, -e0.imag(), tol) << "point " << i;
            ASSERT_EQ(mu[i].re, 1.0);
            ASSERT_EQ(mu[i].im, 0.0);
        }
        const double turns =
            slabref::ElectricalLength(w.fStop, w.fc, w.d, std::conj(w.eps), 1.0) / std::numbers::pi;
        EXPECT_GE(turns, 1.0);
    }
}

TEST(FastTransmission, DeembeddedRecoversTheSampleBetweenThePortLayers) {
    struct Case {
        const char* name;
        double fc;
        double d;
        cd eps;
        double port1, port2; // mm
        cd eps1, eps2;       // engine sign
        double fStart, fStop;
    };
    const Case cases[] = {
        {"coax, two port layers",
         0.0,
         0.010,
         {2.5, -0.05},
         3.0,
         5.0,
         {2.1, -0.001},
         {4.0, -0.02},
         100e6,
         18e9},
        {"waveguide, port 1 only",
         6.557e9,
         0.008,
         {6.0, -0.3},
         2.0,
         0.0,
         {2.1, -0.01},
         {1.0, 0.0},
         8.2e9,
         12.4e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = 301;
        const CFreqList f = modeltest::LinearSweep(c.fStart, c.fStop, n);
        auto model = [&](double fi, cd e) {
            return layerref::S21(layerref::OfStack(
                fi, c.fc,
                {{c.port1 * 1e-3, c.eps1, 1.0}, {c.d, e, 1.0}, {c.port2 * 1e-3, c.eps2, 1.0}}));
        };
        const CData s21 = modeltest::Fill(f, [&](double fi) { return model(fi, c.eps); });
        const CData s11 = s21; // read only by the estimate
        modeltest::Models line;
        line.SetNumPoints(n);
        line.holder.lengthUnit = modeltest::MM;
        line.holder.port1Thickness = c.port1;
        line.holder.port2Thickness = c.port2;
        line.holder.port1EpsReal = c.eps1.real();
        line.holder.port1EpsImag = -c.eps1.imag();
        line.holder.port2EpsReal = c.eps2.real();
        line.holder.port2EpsImag = -c.eps2.imag();
        // A starting value near the sample, as the operator would confirm it.
        line.estimate.estimateVerified = true;
        line.estimate.estimateEpsReal = c.eps.real() * 1.1;
        line.estimate.estimateEpsImag = 0.0;
        CData eps, mu;
        line.CalculateFastModelDeembedded(s11, s21, eps, mu, c.d, c.fc, f, n);
        for (int i = 0; i < n; ++i) {
            const double tol = Tolerance([&](cd e) { return model(f[i], e); }, c.eps);
            ASSERT_NEAR(eps[i].re, c.eps.real(), tol) << "point " << i;
            ASSERT_NEAR(eps[i].im, -c.eps.imag(), tol) << "point " << i;
            ASSERT_EQ(mu[i].re, 1.0);
        }
    }
}

TEST(FastTransmission, PortLayersCarryTheKernelSign) {
    modeltest::Models line;
    line.holder.port1EpsReal = 2.1;
    line.holder.port1EpsImag = 0.01;
    line.holder.port2EpsReal = 4.0;
    line.holder.port2EpsImag = 0.2;
    EXPECT_EQ(PortLayerPermittivity(line.Ports().port1).re, 2.1);
    EXPECT_EQ(PortLayerPermittivity(line.Ports().port1).im, -0.01);
    EXPECT_EQ(PortLayerPermittivity(line.Ports().port2).re, 4.0);
    EXPECT_EQ(PortLayerPermittivity(line.Ports().port2).im, -0.2);
    EXPECT_EQ(PortLayerPermeability().re, 1.0);
    EXPECT_EQ(PortLayerPermeability().im, 0.0);
}

// A corrupted point (not a number) is marked and the points after it are solved again from
// the estimate; left to itself the residual that is not a number ends the iteration as if it
// had converged and stores garbage.
TEST(FastTransmission, APointThatCannotBeSolvedIsMarkedAndTheNextStartsFromTheEstimate) {
    const Sweep& w = kSweeps[0];
    Measured m = Measure(w);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m.s21[200] = CComplex(nan, nan);
    modeltest::Models line;
    line.SetNumPoints(w.points);
    CData eps, mu;
    line.CalculateFastModel(m.s11, m.s21, eps, mu, w.d, w.fc, m.f, w.points);
    EXPECT_TRUE(IsUnsolved(eps[200]));
    EXPECT_TRUE(IsUnsolved(mu[200]));
    for (int i = 0; i < w.points; ++i) {
        if (i == 200) {
            continue;
        }
        const double tol = Tolerance([&](cd e) { return SlabS21(w, m.f[i], e); }, w.eps);
        ASSERT_NEAR(eps[i].re, w.eps.real(), tol) << "point " << i;
        ASSERT_NEAR(eps[i].im, -w.eps.imag(), tol) << "point " << i;
    }
}

// After a failed point the next one starts again from the estimate (here the material
// itself), not from what the failed point left behind.
TEST(FastTransmission, AfterAFailedPointTheNextStartsFromTheEstimateNotTheFailedValue) {
    const Sweep w = {"coax 50 mm", 0.0, 0.050, {2.5, -0.05}, 10e9, 10.05e9, 3};
    Measured m = Measure(w);
    modeltest::Models line;
    line.SetNumPoints(3);
    line.estimate.estimateVerified = true;
    line.estimate.estimateEpsReal = 2.5; // the fields hold the kernel's value as it stands
    line.estimate.estimateEpsImag = -0.05;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m.s21[1] = CComplex(nan, nan);
    CData eps, mu;
    line.CalculateFastModel(m.s11, m.s21, eps, mu, w.d, w.fc, m.f, 3);
    EXPECT_TRUE(IsUnsolved(eps[1]));
    // Point 2 is solved from the estimate, not from a value that is not a number.
    EXPECT_NEAR(eps[2].re, 2.5, 1e-5);
    EXPECT_NEAR(eps[2].im, 0.05, 1e-5);
}

// A sample of no thickness transmits 1 whatever its permittivity: no step can be formed, the
// points are marked and the call returns.
TEST(FastTransmission, ATransmissionThatNoPermittivityChangesIsMarkedNotSolved) {
    const Sweep& w = kSweeps[0];
    const Measured m = Measure(w);
    modeltest::Models line;
    line.SetNumPoints(4);
    CData eps, mu;
    line.CalculateFastModel(m.s11, m.s21, eps, mu, 0.0, 0.0, m.f, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(IsUnsolved(eps[i])) << i;
        EXPECT_TRUE(IsUnsolved(mu[i])) << i;
    }
}

// A step changes eps by at most a tenth of its size, so from 1e-45 the material is some 1100
// steps away: within the first point's 5000, beyond the 1000 of every later point. A later
// point that fails leaves its iterate some 1e4 below the material, close enough for the next
// point; that next point fails too because it starts again from the estimate.
TEST(FastTransmission, StepsOfATenthTheLimitsAndTheRestartBoundTheIteration) {
    const Sweep w = {"coax", 0.0, 0.010, {2.5, -0.05}, 100e6, 250e6, 4};
    Measured m = Measure(w);
    modeltest::Models line;
    line.SetNumPoints(4);
    line.estimate.estimateVerified = true;
    line.estimate.estimateEpsReal = 1e-45;
    line.estimate.estimateEpsImag = 0.0;
    CData eps, mu;
    line.CalculateFastModel(m.s11, m.s21, eps, mu, w.d, w.fc, m.f, 4);
    for (int i = 0; i < 4; ++i) {
        const double tol = Tolerance([&](cd e) { return SlabS21(w, m.f[i], e); }, w.eps);
        EXPECT_NEAR(eps[i].re, 2.5, tol) << i;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m.s21[0] = CComplex(nan, nan);
    line.CalculateFastModel(m.s11, m.s21, eps, mu, w.d, w.fc, m.f, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(IsUnsolved(eps[i])) << i;
    }
}

TEST(FastTransmission, TheOperatorsEstimateIsTheStartingValue) {
    const Sweep& w = kSweeps[0];
    const Measured m = Measure(w);
    modeltest::ScriptedConfirmation op;
    op.AnswerEstimate(2.4, 0.0, 7.0, 7.0);
    modeltest::Models line;
    line.SetNumPoints(w.points);
    line.verifyEstimate = true;
    line.script = &op;
    line.estimate.estimateMuReal = 3.0;
    CData eps, mu;
    line.CalculateFastModel(m.s11, m.s21, eps, mu, w.d, w.fc, m.f, w.points);
    ASSERT_EQ(op.asked, 1);
    EXPECT_TRUE(line.estimate.estimateVerified);
    EXPECT_EQ(line.estimate.estimateEpsReal, 2.4);
    // The model takes the confirmed estimate as it stands (the channel's prompt resets mu).
    EXPECT_EQ(line.estimate.estimateMuReal, 7.0);
    EXPECT_NEAR(eps[0].re, 2.5, 1e-3);
    EXPECT_NEAR(eps[w.points - 1].re, 2.5, 1e-5);
}

// Phase-slope estimate of a pure delay exp(-j 2 pi f tau): e = tau f0 against the air delay
// d f0 / c of the same thickness, so the estimate is (tau c / d)^2. It stands where the group
// delay of T is not defined: here a reflection that gives no transmission term. A delay that
// is negative is no passive sample's: no estimate, and a reflection that is not a number gives
// none either, so the estimate is 1 + j0.
TEST(FastTransmission, EstimateIsTheSquaredRatioOfTheFittedDelayToTheAirDelay) {
    const double d = 0.02;
    struct Case {
        const char* name;
        double ratio; // tau c / d
        double fStart, fStop;
        int points;
        double expected;
    };
    const Case cases[] = {
        {"many points in the fit", 2.5, 1e9, 2e9, 101, 2.5 * 2.5},
        {"the fit stops once the phase fell pi/5", 3.5, 1e9, 20e9, 401, 3.5 * 3.5},
        {"the phase never falls pi/5: fit to the last point but one", 1.5, 1e9, 1.01e9, 50,
         1.5 * 1.5},
        {"two points", 2.0, 1e9, 1.1e9, 2, 2.0 * 2.0},
        // e between -1 and 0: u = e / air is negative, the wave would leave before it came.
        {"small negative delay", -0.1, 1e9, 1.5e9, 51, 1.0},
        // The empty line's phase passes half a turn at 7.49 GHz, inside the fit: wrapped, its
        // end phases would give the air a negative delay.
        {"air phase wrapping inside the fit", 1.5, 7e9, 8e9, 101, 1.5 * 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double tau = c.ratio * d / 299792458.0;
        const CFreqList f = modeltest::LinearSweep(c.fStart, c.fStop, c.points);
        const CData s21 = modeltest::Fill(
            f, [&](double fi) { return std::polar(0.9, -2.0 * std::numbers::pi * fi * tau); });
        modeltest::Models line;
        line.SetNumPoints(c.points);
        const CData s11 = modeltest::Fill(f, [](double) { return cd(NAN, NAN); });
        const CComplex e = line.EstimateFastPermittivity(s11, s21, d, 0.0, f);
        EXPECT_NEAR(e.re, c.expected, 1e-9 * c.expected);
        EXPECT_EQ(e.im, 0.0);
    }
}

// A delay of a whole period or more in the wrong direction is no sample: the estimate comes
// from the first reflection, its real part at least 1 and its loss dropped.
TEST(FastTransmission, NegativeDelayFallsBackOnTheReflectionEstimate) {
    struct Case {
        const char* name;
        cd eps; // of the reflection, engine sign
        double re, im;
    };
    const Case cases[] = {
        {"lossless", {4.0, 0.0}, 4.0, 0.0},
        {"lossy: loss dropped", {4.0, -0.4}, 4.0, 0.0},
        {"below 1: raised to 1", {0.5, 0.0}, 1.0, 0.0},
    };
    const double d = 0.02;
    const double tau = -3.0 * d / 299792458.0 * 50.0; // e = tau f0 well below -1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CFreqList f = modeltest::LinearSweep(1e9, 1.05e9, 11);
        // A vanishing transmission leaves the reflection root equal to S11.
        const CData s21 = modeltest::Fill(
            f, [&](double fi) { return std::polar(1e-9, -2.0 * std::numbers::pi * fi * tau); });
        const cd root = std::sqrt(c.eps);
        const CData s11 = modeltest::Fill(f, [&](double) { return (1.0 - root) / (1.0 + root); });
        modeltest::Models line;
        line.SetNumPoints(11);
        const CComplex e = line.EstimateFastPermittivity(s11, s21, d, 0.0, f);
        EXPECT_NEAR(e.re, c.re, 1e-9);
        EXPECT_NEAR(e.im, c.im, 1e-9);
    }
}

// One frequency has no phase slope (and no second point to read): the reflection gives the
// estimate. A sample of no thickness has no air delay to compare with: the same.
TEST(FastTransmission, WithoutAPhaseSlopeTheReflectionGivesTheEstimate) {
    const cd root = std::sqrt(cd(5.0, 0.0));
    const cd gamma = (1.0 - root) / (1.0 + root);
    const CFreqList one = modeltest::LinearSweep(2e9, 2e9, 1);
    const CData s11 = modeltest::Fill(one, [&](double) { return gamma; });
    const CData s21 = modeltest::Fill(one, [&](double) { return cd(1e-9, 0.0); });
    modeltest::Models line;
    line.SetNumPoints(1);
    CComplex e = line.EstimateFastPermittivity(s11, s21, 0.01, 0.0, one);
    EXPECT_NEAR(e.re, 5.0, 1e-9);
    EXPECT_EQ(e.im, 0.0);

    const CFreqList f = modeltest::LinearSweep(1e9, 1.1e9, 11);
    const CData r = modeltest::Fill(f, [&](double) { return gamma; });
    const CData t = modeltest::Fill(
        f, [&](double fi) { return std::polar(1e-9, -2.0 * std::numbers::pi * fi * 1e-10); });
    line.SetNumPoints(11);
    e = line.EstimateFastPermittivity(r, t, 0.0, 0.0, f);
    EXPECT_NEAR(e.re, 5.0, 1e-9);
    EXPECT_EQ(e.im, 0.0);
}

TEST(FastTransmission, ReflectionPermittivityOfANonMagneticSlab) {
    const Sweep sweeps[] = {
        {"coax", 0.0, 0.010, {3.0, -0.2}, 1e9, 18e9, 171},
        {"waveguide", 6.557e9, 0.014, {3.0, -0.2}, 8.2e9, 12.4e9, 43},
    };
    for (const Sweep& w : sweeps) {
        SCOPED_TRACE(w.name);
        const Measured m = Measure(w);
        CData out;
        out = ReflectionPermittivity(m.s11, m.s21, w.fc, m.f, w.points);
        ASSERT_EQ(out.GetSize(), w.points);
        for (int i = 0; i < w.points; ++i) {
            const double mag11 = std::abs(FromEngine(m.s11[i]));
            const double tol = 1e-14 / mag11 + 1e-13; // the root loses digits as S11 vanishes
            EXPECT_NEAR(out[i].re, 3.0, tol * 3.0) << i;
            EXPECT_NEAR(out[i].im, 0.2, tol * 3.0) << i;
        }
    }
}

TEST(FastTransmission, TransmissionDerivativeMatchesTheSlabsSlope) {
    const Sweep& w = kSweeps[2];
    modeltest::Models line;
    for (double f : {8.2e9, 10e9, 12.4e9}) {
        const CComplex d = TransmissionDerivative(line.constants, w.d, w.fc, f, CComplex(3.0, -0.2),
                                                  CComplex(1.0, 0.0));
        const double h = 1e-4;
        const cd ref = (SlabS21(w, f, w.eps + h) - SlabS21(w, f, w.eps - h)) / (2.0 * h);
        EXPECT_NEAR(d.re, ref.real(), 1e-6 * std::abs(ref));
        EXPECT_NEAR(d.im, ref.imag(), 1e-6 * std::abs(ref));
    }
    // A transmission no permittivity changes has slope 0.
    const CComplex flat = TransmissionDerivative(line.constants, 0.0, 0.0, 1e9, CComplex(3.0, -0.2),
                                                 CComplex(1.0, 0.0));
    EXPECT_TRUE((flat.re == 0.0 && flat.im == 0.0) || std::isnan(flat.re));
}

TEST(FastTransmission, LeastSquaresSlope) {
    const double x[] = {1.0, 2.0, 4.0, 7.0};
    const double y[] = {5.0, 8.0, 14.0, 23.0}; // 3 x + 2
    EXPECT_NEAR(LeastSquaresSlope(x, y, 4), 3.0, 1e-15);
    const double noisy[] = {5.5, 7.5, 14.5, 22.5};
    // Second method: the normal equations written out.
    const double sx = 14.0, sy = 50.0, sxx = 70.0;
    const double sxy = 1.0 * 5.5 + 2.0 * 7.5 + 4.0 * 14.5 + 7.0 * 22.5;
    EXPECT_NEAR(LeastSquaresSlope(x, noisy, 4), (4 * sxy - sx * sy) / (4 * sxx - sx * sx), 1e-14);
    // No slope from one point or from equal abscissae.
    EXPECT_TRUE(std::isnan(LeastSquaresSlope(x, y, 1)));
    EXPECT_TRUE(std::isnan(LeastSquaresSlope(x, y, 0)));
    const double same[] = {2.0, 2.0, 2.0};
    EXPECT_TRUE(std::isnan(LeastSquaresSlope(same, y, 3)));
}

} // namespace
