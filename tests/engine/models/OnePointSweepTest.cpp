// One-point sweeps: no group delay and no round trip to read the branch from. The models
// whose branch the sweep decides mark the point unless the operator confirmed an estimate,
// and from a confirmed one they solve it; two points already decide it themselves.

#include "engine/models/PolynomialFit.h"
#include "tests/engine/models/LayerReference.h"
#include "tests/engine/models/ModelCalls.h"
#include "tests/engine/models/ModelFixture.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace velloran::engine;

using modeltest::cd;
using modeltest::IsUnsolved;

enum class OnePointModel { Nrw, SlabInversion, PolyUe, ShortBacked };

struct OnePointCase {
    const char* name;
    OnePointModel model;
    double fc;
    double d; // m
    cd eps;   // engine sign
    cd mu;
    double f; // Hz, the one point (and the first of two)
};

const OnePointCase kOnePointCases[] = {
    {"NRW, magnetic coax 30 mm", OnePointModel::Nrw, 0.0, 0.030, {6.0, -0.05}, {1.6, -0.02}, 3e9},
    {"NRW, free space 20 mm", OnePointModel::Nrw, 0.0, 0.020, {6.0, -0.2}, {1.0, 0.0}, 10e9},
    {"NRW, waveguide", OnePointModel::Nrw, 6.557e9, 0.020, {4.0, -0.1}, {1.3, -0.05}, 10e9},
    {"slab inversion, magnetic coax 30 mm",
     OnePointModel::SlabInversion,
     0.0,
     0.030,
     {6.0, -0.05},
     {1.6, -0.02},
     3e9},
    {"polynomial eps and mu, magnetic coax 30 mm",
     OnePointModel::PolyUe,
     0.0,
     0.030,
     {6.0, -0.05},
     {1.6, -0.02},
     3e9},
    {"short-backed, coax 30 mm",
     OnePointModel::ShortBacked,
     0.0,
     0.030,
     {4.0, -0.05},
     {1.0, 0.0},
     5e9},
    {"short-backed, free space 20 mm",
     OnePointModel::ShortBacked,
     0.0,
     0.020,
     {6.0, -0.1},
     {1.0, 0.0},
     10e9},
};

struct OnePointResult {
    CComplex eps, mu; // stored form; mu 1 for the non-magnetic models
};

// Runs the case's model on `points` points from f to f * stopOverStart, with the prompt
// answered by `answer` (stored form) when given.
std::vector<OnePointResult> SolveSweep(const OnePointCase& c, int points, const cd* answer,
                                       double stopOverStart = 1.01) {
    CFreqList f = modeltest::LinearSweep(c.f, c.f * stopOverStart, points);
    const auto slab = [&](double x) { return slabref::Compute(x, c.fc, c.d, c.eps, c.mu); };
    const CData s11 = modeltest::Fill(f, [&](double x) { return slab(x).s11; });
    const CData s21 = modeltest::Fill(f, [&](double x) { return slab(x).s21; });
    modeltest::ScriptedConfirmation script;
    ConfirmEstimate confirm;
    if (answer) {
        const bool magnetic = c.model != OnePointModel::ShortBacked;
        script.AnswerEstimate(answer[0].real(), answer[0].imag(), magnetic ? answer[1].real() : 1.0,
                              magnetic ? answer[1].imag() : 0.0);
        confirm = script.Hook();
    }
    const SlabGeometry g{c.d, c.fc, f, points};
    InitialEstimate estimate;
    Material m;
    switch (c.model) {
    case OnePointModel::Nrw:
        m = CalculateNrwModel(s11, s21, g, estimate, confirm);
        break;
    case OnePointModel::SlabInversion:
        m = InvertSlabSParameters(s11, s21, g, estimate, confirm);
        break;
    case OnePointModel::PolyUe: {
        PolynomialFitOptions options;
        options.fitPermeability = true;
        options.verifyEstimate = answer != nullptr;
        options.polynomialOrder = 1;
        options.model = 7;
        m = CalculatePolynomialModel(s11, s21, g, options, estimate, confirm).material;
        break;
    }
    case OnePointModel::ShortBacked: {
        const CData sample = modeltest::Fill(f, [&](double x) {
            return layerref::ShortBacked(layerref::OfLayer(x, c.fc, {c.d, c.eps, 1.0}));
        });
        const CData backing = modeltest::Fill(f, [](double) { return cd(-1.0, 0.0); });
        m.permittivity = CalculateReflectionOnly(sample, backing, g, estimate, confirm);
        for (int i = 0; i < points; ++i) {
            m.permeability.Add(CComplex(1.0, 0.0));
        }
        break;
    }
    }
    std::vector<OnePointResult> out;
    for (int i = 0; i < points; ++i) {
        out.push_back({m.permittivity[i], m.permeability[i]});
    }
    return out;
}

TEST(OnePointSweep, IsMarkedWithoutAConfirmedEstimate) {
    for (const OnePointCase& c : kOnePointCases) {
        SCOPED_TRACE(c.name);
        const std::vector<OnePointResult> r = SolveSweep(c, 1, nullptr);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_TRUE(IsUnsolved(r[0].eps)) << r[0].eps.re << " " << r[0].eps.im;
        if (c.model != OnePointModel::ShortBacked) {
            EXPECT_TRUE(IsUnsolved(r[0].mu)) << r[0].mu.re << " " << r[0].mu.im;
        }
    }
}

// The operator's estimate, 5 % off the sample, decides the branch: the point is the sample.
TEST(OnePointSweep, IsSolvedFromTheEstimateTheOperatorConfirmed) {
    for (const OnePointCase& c : kOnePointCases) {
        SCOPED_TRACE(c.name);
        const cd answer[2] = {std::conj(c.eps) * 1.05, std::conj(c.mu) * 0.95};
        const std::vector<OnePointResult> r = SolveSweep(c, 1, answer);
        ASSERT_EQ(r.size(), 1u);
        // The fit's search steps down to 1e-4 per node; the point solvers meet 1e-8.
        const double tol = c.model == OnePointModel::PolyUe ? 2e-4 : 1e-8;
        EXPECT_NEAR(r[0].eps.re, c.eps.real(), tol * std::abs(c.eps));
        EXPECT_NEAR(r[0].eps.im, -c.eps.imag(), tol * std::abs(c.eps));
        EXPECT_NEAR(r[0].mu.re, c.mu.real(), tol * std::abs(c.mu));
        EXPECT_NEAR(r[0].mu.im, -c.mu.imag(), tol * std::abs(c.mu));
    }
}

// A sweep whose start is its stop is one frequency however many points it has: the same
// marks, and the same solutions from a confirmed estimate, at every point.
TEST(OnePointSweep, ZeroSpanIsOneFrequency) {
    constexpr int kPoints = 5;
    for (const OnePointCase& c : kOnePointCases) {
        SCOPED_TRACE(c.name);
        const std::vector<OnePointResult> marked = SolveSweep(c, kPoints, nullptr, 1.0);
        ASSERT_EQ(marked.size(), static_cast<std::size_t>(kPoints));
        for (const OnePointResult& o : marked) {
            EXPECT_TRUE(IsUnsolved(o.eps)) << o.eps.re << " " << o.eps.im;
            if (c.model != OnePointModel::ShortBacked) {
                EXPECT_TRUE(IsUnsolved(o.mu)) << o.mu.re << " " << o.mu.im;
            }
        }
        const cd answer[2] = {std::conj(c.eps) * 1.05, std::conj(c.mu) * 0.95};
        const std::vector<OnePointResult> solved = SolveSweep(c, kPoints, answer, 1.0);
        ASSERT_EQ(solved.size(), static_cast<std::size_t>(kPoints));
        const double tol = c.model == OnePointModel::PolyUe ? 2e-4 : 1e-8;
        for (const OnePointResult& o : solved) {
            EXPECT_NEAR(o.eps.re, c.eps.real(), tol * std::abs(c.eps));
            EXPECT_NEAR(o.eps.im, -c.eps.imag(), tol * std::abs(c.eps));
            EXPECT_NEAR(o.mu.re, c.mu.real(), tol * std::abs(c.mu));
            EXPECT_NEAR(o.mu.im, -c.mu.imag(), tol * std::abs(c.mu));
        }
    }
}

// Two points are a sweep: the delay models decide the branch without the operator.
TEST(OnePointSweep, TwoPointsDecideTheBranchThemselves) {
    for (const OnePointCase& c : kOnePointCases) {
        if (c.model != OnePointModel::Nrw && c.model != OnePointModel::SlabInversion) {
            continue;
        }
        SCOPED_TRACE(c.name);
        const std::vector<OnePointResult> r = SolveSweep(c, 2, nullptr);
        for (const OnePointResult& o : r) {
            EXPECT_NEAR(o.eps.re, c.eps.real(), 1e-8 * std::abs(c.eps));
            EXPECT_NEAR(o.eps.im, -c.eps.imag(), 1e-8 * std::abs(c.eps));
            EXPECT_NEAR(o.mu.re, c.mu.real(), 1e-8 * std::abs(c.mu));
            EXPECT_NEAR(o.mu.im, -c.mu.imag(), 1e-8 * std::abs(c.mu));
        }
    }
}

} // namespace
