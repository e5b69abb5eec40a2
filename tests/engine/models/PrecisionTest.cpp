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
        modeltest::Models line;
        SetHolder(line, h);
        const CData result = Solve(line, m, h);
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
    modeltest::Models line;
    SetHolder(line, h);
    const CData result = Solve(line, m, h);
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
    modeltest::Models line;
    SetHolder(line, h);
    const CData result = Solve(line, m, h);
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

} // namespace
