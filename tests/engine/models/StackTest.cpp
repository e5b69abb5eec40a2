/*
 * Builds the transmissions of two layered stacks from a known magnetic sample and checks that the
 * stack model recovers that sample from them. One path solves each frequency in closed form for
 * the sample's own S11 and S21, which are compared with the slab reference or inverted over a
 * sweep into eps and mu. The other path hands both transmissions to the iterative solver, which
 * returns eps and mu directly. Layers and starting values carry loss as a negative imaginary part,
 * while the recovered materials report it as positive, so the expected signs flip between input
 * and result.
 */
#include "tests/engine/models/LayerReference.h"
#include "tests/engine/models/ModelCalls.h"
#include "tests/engine/models/ModelFixture.h"
#include "tests/engine/models/SlabReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using namespace velloran::engine;

using layerref::Layer;
using modeltest::cd;
using modeltest::FromEngine;
using modeltest::ToEngine;

// Thickness in metres, then eps and mu. The sample is lossy in both, so a solver that ignored mu
// or either loss could not pass; the other two layers are non-magnetic.
const Layer kSample{0.004, {3.0, -0.2}, {1.5, -0.1}};
const Layer kBacking{0.003, {2.2, -0.01}, 1.0};
const Layer kDielectric{0.00225, {6.89, -0.12}, 1.0};

// Transmission of the whole stack, with the layers listed from port 1 to port 2. Reflections are
// not used: the two transmissions are the only measured data the solvers receive.
cd Through(double f, double fc, const std::vector<Layer>& layers) {
    return layerref::S21(layerref::OfStack(f, fc, layers));
}

struct Solved {
    cd s11, s21;
};

// m1 is the transmission without the dielectric and m2 the one with it. The two layers' mu is not
// passed on, so they must be non-magnetic.
Solved SolveAt(modeltest::Models& line, double f, double fc, const Layer& backing,
               const Layer& dielectric, cd m1, cd m2) {
    const SlabPair s =
        SolveStackSample(line.constants, fc, f, backing.d, ToEngine(backing.eps), dielectric.d,
                         ToEngine(dielectric.eps), ToEngine(m1), ToEngine(m2));
    return {FromEngine(s.s11), FromEngine(s.s21)};
}

TEST(StackModel, ClosedFormGivesTheSamplesOwnSParameters) {
    // A layer of zero thickness changes nothing, so with it as backing m1 is simply the sample's
    // own S21.
    const Layer none{0.0, 1.0, 1.0};
    struct Case {
        const char* name;
        double f, fc;
        Layer backing;
        std::vector<Layer> first, second; // the two measured stacks, port 1 to port 2
    };
    // In each case the second stack is the first plus the dielectric, placed on the far side of
    // the backing from the sample. Reversing a whole stack keeps its S21, which is why the
    // mirrored order gives the same answer.
    const Case cases[] = {
        {"sample, backing, dielectric",
         5e9,
         0.0,
         kBacking,
         {kSample, kBacking},
         {kSample, kBacking, kDielectric}},
        {"mirrored order",
         5e9,
         0.0,
         kBacking,
         {kBacking, kSample},
         {kDielectric, kBacking, kSample}},
        {"no backing: the sample alone", 5e9, 0.0, none, {kSample}, {kSample, kDielectric}},
        {"waveguide",
         10e9,
         6.557e9,
         kBacking,
         {kSample, kBacking},
         {kSample, kBacking, kDielectric}},
        {"high band", 17e9, 0.0, kBacking, {kSample, kBacking}, {kSample, kBacking, kDielectric}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modeltest::Models line;
        const Solved s = SolveAt(line, c.f, c.fc, c.backing, kDielectric,
                                 Through(c.f, c.fc, c.first), Through(c.f, c.fc, c.second));
        const slabref::Slab ref = slabref::Compute(c.f, c.fc, kSample.d, kSample.eps, kSample.mu);
        EXPECT_NEAR(s.s11.real(), ref.s11.real(), 1e-11);
        EXPECT_NEAR(s.s11.imag(), ref.s11.imag(), 1e-11);
        EXPECT_NEAR(s.s21.real(), ref.s21.real(), 1e-11);
        EXPECT_NEAR(s.s21.imag(), ref.s21.imag(), 1e-11);
    }
}

TEST(StackModel, TheDielectricMustFollowTheBacking) {
    modeltest::Models line;
    const double f = 5e9;
    // Here the dielectric sits between sample and backing, an order the closed form does not
    // model. The result must miss the reference by more than 1e-3, summed over S11 and S21, which
    // shows that the order matters.
    const Solved s =
        SolveAt(line, f, 0.0, kBacking, kDielectric, Through(f, 0.0, {kSample, kBacking}),
                Through(f, 0.0, {kSample, kDielectric, kBacking}));
    const slabref::Slab ref = slabref::Compute(f, 0.0, kSample.d, kSample.eps, kSample.mu);
    EXPECT_GT(std::abs(s.s11 - ref.s11) + std::abs(s.s21 - ref.s21), 1e-3);
}

// The whole road of the stack model: the sample's S-parameters at every point, then the slab
// inversion.
TEST(StackModel, RecoversPermittivityAndPermeabilityOverASweep) {
    const int n = 341;
    const CFreqList f = modeltest::LinearSweep(1e9, 18e9, n);
    const CData m1 = modeltest::Fill(f, [&](double fi) {
        return Through(fi, 0.0, {kSample, kBacking});
    });
    const CData m2 = modeltest::Fill(f, [&](double fi) {
        return Through(fi, 0.0, {kSample, kBacking, kDielectric});
    });
    modeltest::Models line;
    // The closed form works point by point, but the inversion takes the sweep as a whole, so both
    // arrays are filled in frequency order first.
    CData s11, s21;
    for (int i = 0; i < n; ++i) {
        const SlabPair p =
            SolveStackSample(line.constants, 0.0, f[i], kBacking.d, ToEngine(kBacking.eps),
                             kDielectric.d, ToEngine(kDielectric.eps), m1[i], m2[i]);
        s11.Add(p.s11);
        s21.Add(p.s21);
    }
    CData eps, mu;
    line.InvertSlabSParameters(s11, s21, eps, mu, kSample.d, 0.0, f, n);
    for (int i = 0; i < n; ++i) {
        // The inversion magnifies rounding errors where the reflection is small, as near 17.7 GHz,
        // where the sample is half a wavelength thick. The relative tolerance therefore grows as
        // S11 shrinks: at a magnitude of 0.01 it is 1e-9 + 1e-10 = 1.1e-9, or 3.3e-9 on eps.
        const double tol = 1e-11 / std::abs(FromEngine(s11[i])) + 1e-10;
        ASSERT_NEAR(eps[i].re, 3.0, tol * 3.0) << i;
        ASSERT_NEAR(eps[i].im, 0.2, tol * 3.0) << i;
        ASSERT_NEAR(mu[i].re, 1.5, tol * 1.5) << i;
        ASSERT_NEAR(mu[i].im, 0.1, tol * 1.5) << i;
    }
}

struct Iterative {
    CFreqList f;
    CData m1, m2;
};

// Stack 1: backing, sample; stack 2: backing, sample, dielectric (the sample in the middle of
// the three-layer form).
Iterative MeasureIterative(int n, double fc, double fStart, double fStop) {
    Iterative m;
    m.f = modeltest::LinearSweep(fStart, fStop, n);
    m.m1 = modeltest::Fill(m.f, [&](double fi) { return Through(fi, fc, {kBacking, kSample}); });
    m.m2 = modeltest::Fill(m.f, [&](double fi) {
        return Through(fi, fc, {kBacking, kSample, kDielectric});
    });
    return m;
}

// eps and mu are both input and output: they must arrive filled with one value per frequency,
// since a point the solver does not write keeps what it came in with.
void RunIterative(modeltest::Models& line, const Iterative& m, CData& eps, CData& mu, double fc,
                  CComplex startEps, CComplex startMu) {
    const CComplex one(1.0, 0.0);
    StackIteration stacks;
    stacks.startEps = startEps;
    stacks.startMu = startMu;
    stacks.stack1Before = {kBacking.d, ToEngine(kBacking.eps), one};
    // Stack 1 ends at the sample, so the layer after it has zero thickness. Stack 2 has the
    // dielectric there, and that is the only difference between the two.
    stacks.stack1After = {0.0, one, one};
    stacks.stack2Before = {kBacking.d, ToEngine(kBacking.eps), one};
    stacks.stack2After = {kDielectric.d, ToEngine(kDielectric.eps), one};
    Material material{eps, mu};
    SolveStackIterative(m.m1, m.m2, line.Geometry(kSample.d, fc, m.f, m.f.GetSize()), stacks,
                        material);
    eps = material.permittivity;
    mu = material.permeability;
}

CData Filled(int n, CComplex value) {
    CData d;
    for (int i = 0; i < n; ++i) {
        d.Add(value);
    }
    return d;
}

TEST(StackModel, IterativeSolutionRecoversBothMaterialValues) {
    struct Case {
        const char* name;
        double fc, fStart, fStop;
        int points;
    };
    const Case cases[] = {
        {"coax", 0.0, 1e9, 18e9, 171},
        {"waveguide", 6.557e9, 8.2e9, 12.4e9, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Iterative m = MeasureIterative(c.points, c.fc, c.fStart, c.fStop);
        modeltest::Models line;
        // The fill of -1 is far from the sample, so a point left unwritten fails the checks below.
        CData eps = Filled(c.points, CComplex(-1.0, -1.0));
        CData mu = Filled(c.points, CComplex(-1.0, -1.0));
        // The start is off by 10 % in eps' (2.7 for 3.0) and about 13 % in mu' (1.3 for 1.5), with
        // no magnetic loss, so the iteration has to move every part.
        RunIterative(line, m, eps, mu, c.fc, CComplex(2.7, -0.1), CComplex(1.3, 0.0));
        for (int i = 0; i < c.points; ++i) {
            ASSERT_NEAR(eps[i].re, 3.0, 1e-6) << i;
            ASSERT_NEAR(eps[i].im, 0.2, 1e-6) << i;
            ASSERT_NEAR(mu[i].re, 1.5, 1e-6) << i;
            ASSERT_NEAR(mu[i].im, 0.1, 1e-6) << i;
        }
    }
}

// A point that does not converge is left as the caller filled it; the points after a point
// that is not a number start again from the starting values and are solved.
TEST(StackModel, IterativeSolutionLeavesAnUnsolvedPointUnwritten) {
    const int n = 41;
    Iterative m = MeasureIterative(n, 0.0, 2e9, 10e9);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the first stack's transmission is spoiled, at the middle point, 6 GHz; one bad value of
    // the pair is enough to leave that point unsolved.
    m.m1[20] = CComplex(nan, nan);
    modeltest::Models line;
    const CComplex untouched(-1.0, -1.0);
    CData eps = Filled(n, untouched);
    CData mu = Filled(n, untouched);
    RunIterative(line, m, eps, mu, 0.0, CComplex(2.9, -0.2), CComplex(1.5, -0.1));
    // Exact comparison is right here, because the fill value must come back unchanged and not
    // merely close.
    EXPECT_EQ(eps[20].re, -1.0);
    EXPECT_EQ(mu[20].im, -1.0);
    for (int i = 0; i < n; ++i) {
        if (i != 20) {
            ASSERT_NEAR(eps[i].re, 3.0, 1e-6) << i;
            ASSERT_NEAR(mu[i].re, 1.5, 1e-6) << i;
        }
    }
}

} // namespace
