/*
 * Recovers a sample from the transmissions of two layer stacks. One path is closed form:
 * SolveStackSample gives the sample's S11 and S21 at one frequency, while StacksDiffer and
 * MarkUndividedStacks pick out points whose two measurements are too alike to divide. The other,
 * SolveStackIterative, runs Newton's method on eps and mu through three-layer cascades. It must
 * walk the points in order, because a point normally starts from the iterate the previous one
 * left.
 */
#include "engine/models/Stack.h"

#include "engine/models/ComplexOps.h"
#include "engine/models/Passivity.h"
#include "engine/models/SlabIteration.h"
#include "engine/models/SlabKernels.h"
#include "engine/models/ThreeLayer.h"
#include "engine/models/TwoPortKernels.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine {
using namespace complex_ops;

namespace {
constexpr double kTarget = 1e-9; // |F1 + F2| of a solved point
// The first point may start far from its solution and gets more steps; later ones usually start
// from their neighbour's iterate.
constexpr int kFirstLimit = 1000;
constexpr int kLaterLimit = 100;
constexpr double kMaxStep = 0.5;                       // longest change of eps or mu in one step
constexpr CComplex kThreeLayerStartStep{0.001, 0.001}; // that of the three-layer kernels

// Shortens a step to kMaxStep but keeps its direction: 3 + j4 has length 5, is scaled by 0.1 and
// becomes 0.3 + j0.4. A NaN length fails the comparison, so the NaN step passes through and
// reaches the checks in the Newton loop.
CComplex Limited(CComplex delta) {
    const double size = CComplex::Abs(delta);
    return size > kMaxStep ? delta * (kMaxStep / size) : delta;
}
} // namespace

// Works on ABCD entries. The sample is symmetric, so it has A = D and A^2 - BC = 1, which leaves
// two unknowns for the two transmissions. Cascading it with the known layers makes both
// measurements linear in A + B and A + C.
SlabPair SolveStackSample(const LineConstants& constants, double fc, double f,
                          double backingThickness, CComplex backingEps, double dielectricThickness,
                          CComplex dielectricEps, CComplex m1, CComplex m2) {
    const CComplex one = Make(1.0, 0.0);
    const CComplex s11b = ComputeSlabS11(constants, backingThickness, fc, f, backingEps, one);
    const CComplex s21b = ComputeSlabS21(constants, backingThickness, fc, f, backingEps, one);
    const CComplex s11d = ComputeSlabS11(constants, dielectricThickness, fc, f, dielectricEps, one);
    const CComplex s21d = ComputeSlabS21(constants, dielectricThickness, fc, f, dielectricEps, one);
    CComplex ab, bb, cb, db;
    SymmetricSToAbcd(s11b, s21b, s21b, s11b, ab, bb, cb, db);
    CComplex ad, bd, cd, dd;
    SymmetricSToAbcd(s11d, s21d, s21d, s11d, ad, bd, cd, dd);

    const CComplex two = Make(2.0, 0.0);
    // 2 / S21 is the sum of the four normalised ABCD entries of a cascade, so sigma1 = (A + B) u1
    // + (A + C) u2, and sigma2 is the same with v1 and v2.
    const CComplex sigma1 = Div(two, m1);
    const CComplex sigma2 = Div(two, m2);
    const CComplex u1 = Add(ab, cb);
    const CComplex u2 = Add(bb, ab);
    const CComplex w1 = Add(Mul(bb, cd), Mul(ab, bd));
    const CComplex w2 = Add(Mul(cb, bd), Mul(ab, cd));
    const CComplex v1 = Add(Mul(u1, ad), w2);
    const CComplex v2 = Add(Mul(u2, ad), w1);
    // Cramer's rule on those two equations gives A + B = h / g and A + C = k / g. A dielectric
    // with bd = cd = 0 makes w1, w2 and therefore g zero; StacksDiffer is the test for such
    // points.
    const CComplex g = Sub(Mul(u2, w2), Mul(u1, w1));
    const CComplex h = Sub(Mul(u2, sigma2), Mul(v2, sigma1));
    const CComplex k = Sub(Mul(v1, sigma1), Mul(u1, sigma2));
    // A itself: putting P = h / g and Q = k / g into A^2 - BC = 1 gives A = (1 + PQ) / (P + Q),
    // here multiplied through by g^2.
    const CComplex x0 = Div(Add(Mul(g, g), Mul(h, k)), Mul(g, Add(h, k)));
    // e is the sample's B. With x = A / B and y = -1 / B as its admittance parameters, the return
    // line is the standard conversion from Y to S.
    const CComplex e = Sub(Div(h, g), x0);
    const CComplex y = Div(Make(-1.0, 0.0), e);
    const CComplex x = Div(x0, e);
    const CComplex onePlusX = Add(one, x);
    const CComplex nDen = Sub(Mul(onePlusX, onePlusX), Mul(y, y));
    return {Div(Add(Sub(one, Mul(x, x)), Mul(y, y)), nDen), Div(y * -2.0, nDen)};
}

// A difference equal to the uncertainty does not count, and a NaN difference compares false, so
// such points are treated as undivided.
bool StacksDiffer(CComplex m1, CComplex m2) {
    return Abs(Sub(m2, m1)) > MeasurementUncertainty{}.transmission;
}

void MarkUndividedStacks(const CData& m1, const CData& m2, CData& eps, CData& mu) {
    const int n = std::min({m1.GetSize(), m2.GetSize(), eps.GetSize(), mu.GetSize()});
    for (int i = 0; i < n; ++i) {
        if (!StacksDiffer(m1[i], m2[i])) {
            eps[i] = kUnsolvedPoint;
            mu[i] = kUnsolvedPoint;
        }
    }
}

void SolveStackIterative(const CData& m1, const CData& m2, const SlabGeometry& geometry,
                         const StackIteration& stacks, Material& material) {
    const CFreqList& frequencies = geometry.frequencies;
    const LineConstants& constants = geometry.constants;
    const double thickness = geometry.thickness;
    const double fc = geometry.cutoff;
    const CComplex startEps = stacks.startEps;
    const CComplex startMu = stacks.startMu;
    const double stack1Thickness2 = stacks.stack1Before.thickness;
    const CComplex stack1Eps2 = stacks.stack1Before.eps;
    const CComplex stack1Mu2 = stacks.stack1Before.mu;
    const double stack1Thickness3 = stacks.stack1After.thickness;
    const CComplex stack1Eps3 = stacks.stack1After.eps;
    const CComplex stack1Mu3 = stacks.stack1After.mu;
    const double stack2Thickness2 = stacks.stack2Before.thickness;
    const CComplex stack2Eps2 = stacks.stack2Before.eps;
    const CComplex stack2Mu2 = stacks.stack2Before.mu;
    const double stack2Thickness3 = stacks.stack2After.thickness;
    const CComplex stack2Eps3 = stacks.stack2After.eps;
    const CComplex stack2Mu3 = stacks.stack2After.mu;
    CData& permittivity = material.permittivity;
    CData& permeability = material.permeability;
    const int n = UsablePoints(geometry.count, frequencies, m1, m2);
    EnsureSize(permittivity, n);
    EnsureSize(permeability, n);
    const double* f = frequencies.GetData();
    // eps and mu live outside the point loop on purpose: they carry the solution from one
    // frequency to the next.
    CComplex eps = startEps;
    CComplex mu = startMu;
    for (int i = 0; i < n; ++i) {
        const double fi = f[i];
        // The known layers are the same at every step of a point.
        const SlabPair before1 = SlabOf(constants, stack1Thickness2, fc, fi, stack1Eps2, stack1Mu2);
        const SlabPair after1 = SlabOf(constants, stack1Thickness3, fc, fi, stack1Eps3, stack1Mu3);
        const SlabPair before2 = SlabOf(constants, stack2Thickness2, fc, fi, stack2Eps2, stack2Mu2);
        const SlabPair after2 = SlabOf(constants, stack2Thickness3, fc, fi, stack2Eps3, stack2Mu3);
        // Only the sample is evaluated anew for a trial eps and mu; first and second cascade it
        // with the stored layers of their stack.
        auto sample = [&](CComplex e, CComplex u) {
            return SlabOf(constants, thickness, fc, fi, e, u);
        };
        auto first = [&](CComplex e, CComplex u) {
            return ThreeLayerS21(before1, sample(e, u), after1);
        };
        auto second = [&](CComplex e, CComplex u) {
            return ThreeLayerS21(before2, sample(e, u), after2);
        };
        // The kernels' own three-layer derivatives, with the known layers kept.
        auto slopeEps = [&](const auto& stack, int stackNumber) {
            CComplex d;
            // The cheap difference over the cached layers is tried first. If it reports failure,
            // the fallback below evaluates the whole stack again with its own growing step. There
            // the sample is layer 1, the layer before it is layer 2 and the one after it layer 3.
            if (CentralDifference(
                    eps, kThreeLayerStartStep, [&](CComplex e) { return stack(e, mu); }, d)) {
                return d;
            }
            return stackNumber == 1
                       ? ThreeLayerS21DerivEps(constants, thickness, fc, fi, eps, mu,
                                               stack1Thickness2, stack1Eps2, stack1Mu2,
                                               stack1Thickness3, stack1Eps3, stack1Mu3)
                       : ThreeLayerS21DerivEps(constants, thickness, fc, fi, eps, mu,
                                               stack2Thickness2, stack2Eps2, stack2Mu2,
                                               stack2Thickness3, stack2Eps3, stack2Mu3);
        };
        auto slopeMu = [&](const auto& stack, int stackNumber) {
            CComplex d;
            if (CentralDifference(
                    mu, kThreeLayerStartStep, [&](CComplex u) { return stack(eps, u); }, d)) {
                return d;
            }
            return stackNumber == 1 ? ThreeLayerS21DerivMu(constants, thickness, fc, fi, eps, mu,
                                                           stack1Thickness2, stack1Eps2, stack1Mu2,
                                                           stack1Thickness3, stack1Eps3, stack1Mu3)
                                    : ThreeLayerS21DerivMu(constants, thickness, fc, fi, eps, mu,
                                                           stack2Thickness2, stack2Eps2, stack2Mu2,
                                                           stack2Thickness3, stack2Eps3, stack2Mu3);
        };
        const int limit = i == 0 ? kFirstLimit : kLaterLimit;
        // The misfits at the current values: the residual's evaluation of the previous step.
        CComplex f1 = Sub(first(eps, mu), m1[i]);
        CComplex f2 = Sub(second(eps, mu), m2[i]);
        for (int k = 1;; ++k) {
            // The slope lambdas read eps and mu by reference, so all four derivatives must be
            // taken before either value is updated.
            const CComplex j11 = slopeEps(first, 1);
            const CComplex j21 = slopeEps(second, 2);
            const CComplex j12 = slopeMu(first, 1);
            const CComplex j22 = slopeMu(second, 2);
            const CComplex det = Sub(Mul(j11, j22), Mul(j21, j12));
            // Cramer's rule for J (dEps, dMu) = -(f1, f2). With j11 = 2, j22 = 4, no cross terms,
            // f1 = 0.2 and f2 = 0.4, det is 8 and both steps are -0.1.
            const CComplex dEps = Div(Sub(Mul(f2, j12), Mul(f1, j22)), det);
            const CComplex dMu = Div(Sub(Mul(f1, j21), Mul(f2, j11)), det);
            eps = Add(eps, Limited(dEps));
            mu = Add(mu, Limited(dMu));
            f1 = Sub(first(eps, mu), m1[i]);
            f2 = Sub(second(eps, mu), m2[i]);
            const double r = Abs(Add(f1, f2));
            if (r < kTarget) {
                // Convergence on the very last permitted step is not stored: the first point can
                // store up to step 999, later ones up to step 99.
                if (k < limit) {
                    // The kernels take losses as a negative imaginary part, so an iterate of 3 -
                    // j0.1 is stored as 3 + j0.1.
                    permittivity[i] = Make(eps.re, -eps.im);
                    permeability[i] = Make(mu.re, -mu.im);
                }
                break;
            }
            if (std::isnan(r) || k >= limit) {
                break; // a residual that is not a number stays one to the limit
            }
        }
        // A finite iterate is kept for the next point even if this one did not converge.
        if (!IsFinite(eps) || !IsFinite(mu)) {
            // Nothing follows from an iterate that is not a number: start afresh.
            eps = startEps;
            mu = startMu;
        }
    }
}

CComplex LayerPermeability(double /*frequency*/) {
    return Make(1.0, 0.0);
}

} // namespace velloran::engine
