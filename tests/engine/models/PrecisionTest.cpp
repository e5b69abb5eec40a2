#include "tests/engine/models/ModelCalls.h"
#include "tests/engine/models/ModelFixture.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <string>

namespace {

using namespace velloran::engine;

using modeltest::cd;
using modeltest::IsUnsolved;
using modeltest::ToEngine;

struct Holder {
    const char* name;
    double fc;
    double length;   // m
    double d;        // m
    double distance; // m, port 1 to the sample's face
    cd eps;          // engine sign
    double fStart, fStop;
    int points;
    double relaxation = 0.0; // Debye strength; 0 for a constant eps
};

cd EpsAt(const Holder& h, double f) {
    return modeltest::Debye(h.eps, h.relaxation, f);
}

// A sample inside an air-filled holder: the slab between two pieces of empty line.
struct Measured {
    CFreqList f;
    CData s11, s21, s12, s22;
};

struct Point {
    cd s11, s21, s22;
};

// The air beside the sample is the holder's air, slower than light in vacuum.
Point InHolder(const Holder& h, double f, cd eps) {
    const double beta0 = slabref::AirPhaseConstant(f, h.fc);
    const cd p1 = std::exp(cd(0.0, -beta0 * h.distance));
    const cd p2 = std::exp(cd(0.0, -beta0 * (h.length - h.d - h.distance)));
    const slabref::Slab s = slabref::Compute(f, h.fc, h.d, eps, 1.0);
    return {p1 * p1 * s.s11, p1 * p2 * s.s21, p2 * p2 * s.s11};
}

Measured Measure(const Holder& h) {
    Measured m;
    m.f = modeltest::LinearSweep(h.fStart, h.fStop, h.points);
    for (int i = 0; i < h.points; ++i) {
        const Point p = InHolder(h, m.f[i], EpsAt(h, m.f[i]));
        m.s11.Add(ToEngine(p.s11));
        m.s21.Add(ToEngine(p.s21));
        m.s12.Add(ToEngine(p.s21));
        m.s22.Add(ToEngine(p.s22));
    }
    return m;
}

// The error of eps that the residual target allows: the position-independent combination
// S21 S12 - S11 S22 moves by |d/deps| per unit of eps.
double Tolerance(const Holder& h, double f) {
    const double s = modeltest::Sensitivity(
        [&](cd e) {
            const Point p = InHolder(h, f, e);
            return p.s21 * p.s21 - p.s11 * p.s22;
        },
        EpsAt(h, f));
    return 3e-8 / s + 1e-10 * std::abs(EpsAt(h, f));
}

void SetHolder(modeltest::Models& line, const Holder& h) {
    line.holder.lengthUnit = 4; // metres
    line.holder.holderLength = h.length;
    line.holder.sampleThickness = h.d;
    line.holder.distanceToSample = h.distance;
    line.SetNumPoints(h.points);
}

CData Solve(modeltest::Models& line, const Measured& m, const Holder& h) {
    CData result;
    line.CalculatePrecisionModel(m.s11, m.s21, m.s12, m.s22, result, h.d, h.fc, m.f, h.points);
    return result;
}

// On a line set up for the holder and nothing else.
CData Solve(const Measured& m, const Holder& h) {
    modeltest::Models line;
    SetHolder(line, h);
    return Solve(line, m, h);
}

TEST(PrecisionModel, RecoversThePermittivityWhereverTheSampleSits) {
    const Holder holders[] = {
        {"coax, sample at port 1", 0.0, 0.1, 0.010, 0.0, {2.5, -0.05}, 100e6, 20e9, 801},
        {"coax, sample 20 mm in", 0.0, 0.1, 0.010, 0.020, {2.5, -0.05}, 100e6, 20e9, 801},
        {"coax, sample 45 mm in", 0.0, 0.1, 0.010, 0.045, {2.5, -0.05}, 100e6, 20e9, 801},
        {"coax, sample at port 2", 0.0, 0.1, 0.010, 0.090, {2.5, -0.05}, 100e6, 20e9, 801},
        {"coax, long sample", 0.0, 0.1, 0.060, 0.020, {2.5, -0.05}, 100e6, 20e9, 1601},
        {"waveguide, lossy", 6.557e9, 0.05, 0.006, 0.010, {6.0, -0.5}, 8.2e9, 12.4e9, 201},
        {"coax, dispersive", 0.0, 0.1, 0.010, 0.020, {2.5, -0.05}, 100e6, 20e9, 801, 1.5},
        {"waveguide, dispersive",
         6.557e9,
         0.05,
         0.006,
         0.010,
         {6.0, -0.5},
         8.2e9,
         12.4e9,
         201,
         2.0},
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.name);
        const Measured m = Measure(h);
        const CData result = Solve(m, h);
        ASSERT_EQ(result.GetSize(), h.points);
        for (int i = 0; i < h.points; ++i) {
            const double tol = Tolerance(h, m.f[i]);
            const cd e0 = EpsAt(h, m.f[i]);
            ASSERT_NEAR(result[i].re, e0.real(), tol) << "point " << i;
            ASSERT_NEAR(result[i].im, -e0.imag(), tol) << "point " << i;
        }
        EXPECT_GE(slabref::ElectricalLength(h.fStop, h.fc, h.d, std::conj(h.eps), 1.0),
                  std::numbers::pi);
    }
}

TEST(PrecisionModel, ALosslessSampleKeepsItsLossPartNonNegative) {
    const Holder h = {"lossless", 0.0, 0.1, 0.030, 0.02, {4.0, 0.0}, 1e9, 18e9, 341};
    const Measured m = Measure(h);
    const CData result = Solve(m, h);
    for (int i = 0; i < h.points; ++i) {
        const double tol = Tolerance(h, m.f[i]);
        ASSERT_NEAR(result[i].re, 4.0, tol) << i;
        ASSERT_GE(result[i].im, 0.0) << i; // a step below zero is mirrored
        ASSERT_LE(result[i].im, tol) << i;
    }
}

TEST(PrecisionModel, AResidualBelowTheTargetAtTheStartIsTheResultUnchanged) {
    const Holder h = {"coax", 0.0, 0.1, 0.010, 0.03, {2.5, -0.05}, 1e9, 18e9, 101};
    const Measured m = Measure(h);
    modeltest::Models line;
    SetHolder(line, h);
    line.estimate.estimateVerified = true;
    line.estimate.estimateEpsReal = 2.5;
    line.estimate.estimateEpsImag = 0.05;
    const CData result = Solve(line, m, h);
    for (int i = 0; i < h.points; ++i) {
        ASSERT_EQ(result[i].re, 2.5) << i;
        ASSERT_EQ(result[i].im, 0.05) << i;
    }
    EXPECT_EQ(line.estimate.estimateEpsReal, 2.5);
}

TEST(PrecisionModel, CutoffWavelengthOfTheCall) {
    const Holder h = {"coax", 0.0, 0.1, 0.010, 0.0, {2.5, -0.05}, 1e9, 2e9, 3};
    const Measured m = Measure(h);
    modeltest::Models line;
    SetHolder(line, h);
    Solve(line, m, h);
    EXPECT_EQ(line.cutoffWavelength, 1e10);
    CData result;
    line.CalculatePrecisionModel(m.s11, m.s21, m.s12, m.s22, result, h.d, 6.557e9, m.f, 0);
    EXPECT_EQ(line.cutoffWavelength, 299792458.0 / 6.557e9);
}

// With no thickness the real residual cannot depend on the permittivity, the Jacobian's
// determinant is zero at the very first step and there is no earlier inverse to reuse: the
// points are marked instead of keeping an unsolved starting value.
TEST(PrecisionModel, AZeroJacobianBeforeAnyInverseMarksThePoint) {
    const Holder h = {"coax", 0.0, 0.1, 0.010, 0.0, {2.5, -0.05}, 1e9, 18e9, 21};
    const Measured m = Measure(h);
    modeltest::Models line;
    SetHolder(line, h);
    CData result;
    line.CalculatePrecisionModel(m.s11, m.s21, m.s12, m.s22, result, 0.0, 0.0, m.f, h.points);
    for (int i = 0; i < h.points; ++i) {
        EXPECT_TRUE(IsUnsolved(result[i])) << i << ": " << result[i].re << " " << result[i].im;
    }
}

// A corrupted point is marked; the points after it start afresh instead of inheriting a value
// that is not a number (which would mark every later point).
TEST(PrecisionModel, APointThatIsNotANumberIsMarkedAndTheRestAreSolved) {
    const Holder h = {"coax", 0.0, 0.1, 0.010, 0.02, {2.5, -0.05}, 100e6, 20e9, 401};
    Measured m = Measure(h);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m.s21[150] = CComplex(nan, 0.0);
    m.s12[150] = CComplex(nan, 0.0);
    const CData result = Solve(m, h);
    EXPECT_TRUE(IsUnsolved(result[150]));
    for (int i = 0; i < h.points; ++i) {
        if (i == 150) {
            continue;
        }
        const double tol = Tolerance(h, m.f[i]);
        ASSERT_NEAR(result[i].re, 2.5, tol) << i;
        ASSERT_NEAR(result[i].im, 0.05, tol) << i;
    }
}

TEST(PrecisionModel, ResidualVanishesAtTheMaterialAndItsSlopesMatchTheDifferences) {
    const Holder h = {"coax", 0.0, 0.1, 0.010, 0.033, {2.5, -0.05}, 5e9, 5e9, 1};
    const Point p = InHolder(h, 5e9, h.eps);
    modeltest::Models line;
    SetHolder(line, h);
    line.cutoffWavelength = 1e10; // as a calculation with no cutoff leaves it
    const CComplex a = ToEngine(p.s11), b = ToEngine(p.s21), d = ToEngine(p.s22);
    EXPECT_NEAR(PrecisionResidualReal(line.Precision(), 5e9, 2.5, 0.05, a, b, b, d), 0.0, 1e-13);
    EXPECT_NEAR(PrecisionResidualImag(line.Precision(), 5e9, 2.5, 0.05, a, b, b, d), 0.0, 1e-13);
    EXPECT_GT(std::fabs(PrecisionResidualReal(line.Precision(), 5e9, 2.6, 0.05, a, b, b, d)) +
                  std::fabs(PrecisionResidualImag(line.Precision(), 5e9, 2.6, 0.05, a, b, b, d)),
              1e-3);
    // The residual is analytic in eps = e' - j e'': dF1/de' = -dF2/de'' and
    // dF1/de'' = dF2/de' (Cauchy-Riemann with the loss sign).
    const double h8 = 1e-6;
    const double j11 = PrecisionDerivRealEpsReal(line.Precision(), 5e9, 2.6, 0.07, h8, a, b, b, d);
    const double j12 = PrecisionDerivRealEpsImag(line.Precision(), 5e9, 2.6, 0.07, h8, a, b, b, d);
    const double j21 = PrecisionDerivImagEpsReal(line.Precision(), 5e9, 2.6, 0.07, h8, a, b, b, d);
    const double j22 = PrecisionDerivImagEpsImag(line.Precision(), 5e9, 2.6, 0.07, h8, a, b, b, d);
    EXPECT_NEAR(j11, -j22, 1e-6 * std::fabs(j11) + 1e-9);
    EXPECT_NEAR(j12, j21, 1e-6 * std::fabs(j12) + 1e-9);
    // And they are the slope of the test's own model, which moves opposite to the residual.
    const double step = 1e-5;
    auto combo = [&](cd e) {
        const Point q = InHolder(h, 5e9, e);
        return q.s21 * q.s21 - q.s11 * q.s22;
    };
    const cd slope = (combo(cd(2.6 + step, -0.07)) - combo(cd(2.6 - step, -0.07))) / (2 * step);
    EXPECT_NEAR(j11, -slope.real(), 1e-5 * std::abs(slope));
    EXPECT_NEAR(j21, -slope.imag(), 1e-5 * std::abs(slope));

    const double matrix[2][2] = {{1.0, 2.0}, {3.0, 4.0}};
    const double vector[2] = {5.0, 6.0};
    double out[2];
    MultiplyMatrixVector2(matrix, vector, out);
    EXPECT_EQ(out[0], 17.0);
    EXPECT_EQ(out[1], 39.0);
}

// A sample whose permittivity at f is given, in the holder h (whose eps is then unused).
Measured MeasureOf(const Holder& h, const std::function<cd(double)>& epsAt) {
    Measured m;
    m.f = modeltest::LinearSweep(h.fStart, h.fStop, h.points);
    for (int i = 0; i < h.points; ++i) {
        const Point p = InHolder(h, m.f[i], epsAt(m.f[i]));
        m.s11.Add(ToEngine(p.s11));
        m.s21.Add(ToEngine(p.s21));
        m.s12.Add(ToEngine(p.s21));
        m.s22.Add(ToEngine(p.s22));
    }
    return m;
}

double ToleranceAt(const Holder& h, double f, cd eps) {
    const double s = modeltest::Sensitivity(
        [&](cd e) {
            const Point p = InHolder(h, f, e);
            return p.s21 * p.s21 - p.s11 * p.s22;
        },
        eps);
    return 3e-8 / s + 1e-10 * std::abs(eps);
}

// Electrically long samples, 10 to some 300 radians through the sample: the true material is a
// root of both residuals at every length, and the sweep solves to it from the true material as
// the verified estimate and from the model's own.
TEST(PrecisionModel, LongSamplesSolveBeyondAHundredRadians) {
    // |beta d| at 32 GHz: 10, 100 and 300 radians for 2.54 - j0.0025.
    const double k = 2.0 * std::numbers::pi * 32e9 / 299792458.0 * std::sqrt(2.54);
    const Holder holders[] = {
        {"free space, 10 rad",
         0.0,
         10.0 / k + 0.04,
         10.0 / k,
         0.015,
         {2.54, -0.0025},
         30e9,
         34e9,
         401},
        {"free space, 100 rad",
         0.0,
         100.0 / k + 0.04,
         100.0 / k,
         0.015,
         {2.54, -0.0025},
         30e9,
         34e9,
         401},
        {"free space, 300 rad",
         0.0,
         300.0 / k + 0.04,
         300.0 / k,
         0.015,
         {2.54, -0.0025},
         30e9,
         34e9,
         401},
        {"free space 100 mm", 0.0, 0.14, 0.100, 0.015, {2.54, -0.0025}, 30e9, 34e9, 401},
        // 19 to 151 radians over the sweep, through 100 near 5.3 GHz.
        {"coax 300 mm", 0.0, 0.34, 0.300, 0.02, {9.0, -0.009}, 1e9, 8e9, 701},
        {"waveguide 200 mm", 6.557e9, 0.24, 0.200, 0.02, {4.0, -0.004}, 8.2e9, 12.4e9, 401},
    };
    for (const Holder& h : holders) {
        for (const bool truth : {true, false}) {
            SCOPED_TRACE(std::string(h.name) + (truth ? ", true estimate" : ", own estimate"));
            const Measured m = Measure(h);
            modeltest::Models line;
            SetHolder(line, h);
            if (truth) {
                line.estimate.estimateVerified = true;
                line.estimate.estimateEpsReal = h.eps.real();
                line.estimate.estimateEpsImag = -h.eps.imag();
            }
            const CData result = Solve(line, m, h);
            ASSERT_EQ(result.GetSize(), h.points);
            int wrong = 0;
            for (int i = 0; i < h.points; ++i) {
                const double tol = Tolerance(h, m.f[i]);
                if (std::fabs(result[i].re - h.eps.real()) > tol ||
                    std::fabs(result[i].im + h.eps.imag()) > tol) {
                    ADD_FAILURE() << "point " << i << ": " << result[i].re << " " << result[i].im;
                    if (++wrong > 3) {
                        break;
                    }
                }
            }
            // Both residuals vanish at the material at the last, longest point.
            const double f = m.f[h.points - 1];
            const int last = h.points - 1;
            const double size = slabref::ElectricalLength(f, h.fc, h.d, std::conj(h.eps), 1.0);
            if (h.fc == 0.0 && h.d > 0.09) {
                EXPECT_GT(size, 100.0);
            }
            const double r1 =
                PrecisionResidualReal(line.Precision(), f, h.eps.real(), -h.eps.imag(), m.s11[last],
                                      m.s21[last], m.s12[last], m.s22[last]);
            const double r2 =
                PrecisionResidualImag(line.Precision(), f, h.eps.real(), -h.eps.imag(), m.s11[last],
                                      m.s21[last], m.s12[last], m.s22[last]);
            EXPECT_NEAR(r1, 0.0, 1e-12);
            EXPECT_NEAR(r2, 0.0, 1e-12);
        }
    }
}

// Lossy, electrically thick samples: with little of the wave through them the residual has a
// second root besides the sample, which the fast estimator's lossless start reaches as readily.
// Every point is the sample, from the model's own estimate.
TEST(PrecisionModel, LossyThickSamplesSolveOnTheTransmissionsBranch) {
    const Holder holders[] = {
        {"free space 8 mm", 0.0, 0.048, 0.008, 0.015, {12.0, -12.0}, 8.2e9, 12.4e9, 201},
        {"free space 15 mm", 0.0, 0.055, 0.015, 0.015, {3.0, -3.0}, 8.2e9, 12.4e9, 201},
        {"free space 40 mm", 0.0, 0.08, 0.040, 0.015, {12.0, -3.6}, 8.2e9, 12.4e9, 201},
        {"free space 4 mm", 0.0, 0.044, 0.004, 0.015, {50.0, -50.0}, 8.2e9, 12.4e9, 201},
        {"WR-90 4 mm", 6.557e9, 0.044, 0.004, 0.015, {12.0, -18.0}, 8.2e9, 12.4e9, 201},
        {"WR-90 8 mm", 6.557e9, 0.048, 0.008, 0.015, {3.0, -4.5}, 8.2e9, 12.4e9, 201},
        {"WR-90 25 mm", 6.557e9, 0.065, 0.025, 0.015, {25.0, -7.5}, 8.2e9, 12.4e9, 201},
        {"coax 30 mm", 0.0, 0.1, 0.030, 0.02, {10.0, -6.0}, 3e9, 6e9, 201},
        {"coax 50 mm", 0.0, 0.1, 0.050, 0.02, {4.0, -3.0}, 3e9, 6e9, 201},
        {"coax 60 mm", 0.0, 0.1, 0.060, 0.015, {6.0, -9.0}, 3e9, 6e9, 201},
        {"coax 45 mm", 0.0, 0.085, 0.045, 0.015, {50.0, -50.0}, 3e9, 6e9, 201},
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.name);
        const Measured m = Measure(h);
        const CData result = Solve(m, h);
        ASSERT_EQ(result.GetSize(), h.points);
        int wrong = 0;
        for (int i = 0; i < h.points && wrong < 4; ++i) {
            const double tol = Tolerance(h, m.f[i]);
            if (std::fabs(result[i].re - h.eps.real()) > tol ||
                std::fabs(result[i].im + h.eps.imag()) > tol) {
                ADD_FAILURE() << "point " << i << ": " << result[i].re << " " << result[i].im;
                ++wrong;
            }
        }
    }
}

// Neither the residual nor the branch it is held to depends on where the sample sits: with
// the distance entered millimetres or centimetres off, lossy thick and dispersive samples solve
// every point to the sample.
TEST(PrecisionModel, ADistanceEnteredOffSolvesEveryPoint) {
    struct Misplaced {
        Holder h;       // where the sample sits
        double entered; // m, the distance the model is told
    };
    const Holder dispersive = {
        "waveguide, dispersive", 6.557e9, 0.05, 0.006, 0.010, {6.0, -0.5}, 8.2e9, 12.4e9, 201, 2.0};
    const Holder lossyGuide = {"WR-90 8 mm", 6.557e9, 0.048,  0.008, 0.015,
                               {3.0, -4.5},  8.2e9,   12.4e9, 201};
    const Misplaced cases[] = {
        {{"coax, sample at port 1", 0.0, 0.1, 0.010, 0.0, {2.5, -0.05}, 100e6, 20e9, 801}, 0.045},
        {dispersive, 0.012},
        {dispersive, 0.030},
        {lossyGuide, 0.018},
        {lossyGuide, 0.0},
        {{"coax 50 mm", 0.0, 0.1, 0.050, 0.02, {4.0, -3.0}, 3e9, 6e9, 201}, 0.035},
        {{"free space 8 mm", 0.0, 0.048, 0.008, 0.015, {12.0, -12.0}, 8.2e9, 12.4e9, 201}, 0.01},
    };
    for (const Misplaced& c : cases) {
        const Holder& h = c.h;
        SCOPED_TRACE(std::string(h.name) + ", told " + std::to_string(c.entered) + " m");
        const Measured m = Measure(h);
        modeltest::Models line;
        SetHolder(line, h);
        line.holder.distanceToSample = c.entered;
        const CData result = Solve(line, m, h);
        ASSERT_EQ(result.GetSize(), h.points);
        int wrong = 0;
        for (int i = 0; i < h.points && wrong < 4; ++i) {
            const double tol = Tolerance(h, m.f[i]);
            const cd e0 = EpsAt(h, m.f[i]);
            if (std::fabs(result[i].re - e0.real()) > tol ||
                std::fabs(result[i].im + e0.imag()) > tol) {
                ADD_FAILURE() << "point " << i << ": " << result[i].re << " " << result[i].im;
                ++wrong;
            }
        }
    }
}

// A Lorentz medium whose e' dips just below zero above its resonance: the points of negative
// e' are marked, and those after them are solved on the sample's own root, not on the other
// root of the same reflection that the first frequency's estimate lies nearer.
TEST(PrecisionModel, APointAfterAMarkedOneStartsFromTheLastPointSolved) {
    struct Medium {
        const char* name;
        double delta; // Lorentz strength over eps 1
        double gamma; // Hz, damping
        double f0;    // Hz, resonance
        double d;     // m
        double fStart, fStop;
        int points;
    };
    const Medium media[] = {
        {"dip to -0.004", 1.5, 6.95e9, 12e9, 0.010, 8e9, 18e9, 101},
        {"dip to -0.02", 2.0, 8.65e9, 12e9, 0.010, 8e9, 18e9, 101},
        {"dip to -0.001, long sample", 1.5, 6.97e9, 12e9, 0.030, 8e9, 18e9, 201},
    };
    for (const Medium& w : media) {
        SCOPED_TRACE(w.name);
        const auto epsAt = [&](double f) {
            return 1.0 + w.delta * w.f0 * w.f0 / cd(w.f0 * w.f0 - f * f, f * w.gamma);
        };
        const Holder h{w.name,     0.0,      w.d + 0.04, w.d,     0.015,
                       {1.0, 0.0}, w.fStart, w.fStop,    w.points};
        const Measured m = MeasureOf(h, epsAt);
        modeltest::Models line;
        SetHolder(line, h);
        line.estimate.estimateVerified = true;
        line.estimate.estimateEpsReal = epsAt(w.fStart).real();
        line.estimate.estimateEpsImag = -epsAt(w.fStart).imag();
        const CData result = Solve(line, m, h);
        ASSERT_EQ(result.GetSize(), h.points);
        int marked = 0;
        for (int i = 0; i < h.points; ++i) {
            const cd e0 = epsAt(m.f[i]);
            if (e0.real() < 0.0) {
                EXPECT_TRUE(IsUnsolved(result[i])) << "point " << i;
                ++marked;
                continue;
            }
            const double tol = ToleranceAt(h, m.f[i], e0);
            ASSERT_NEAR(result[i].re, e0.real(), tol) << "point " << i;
            ASSERT_NEAR(result[i].im, -e0.imag(), tol) << "point " << i;
        }
        EXPECT_GT(marked, 0); // the medium does cross zero on the sweep
    }
}

} // namespace
