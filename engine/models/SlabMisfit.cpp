/*
 * Scores a trial material by how far the slab it describes lies from the measured sweep. The
 * constructor tabulates what depends on frequency alone; each evaluation then interpolates eps and
 * mu at a point, computes the slab there and adds the distances. Evaluations change no member. The
 * measured arrays are held by pointer and must outlive the object, while the frequency arrays are
 * read only during construction.
 */
#include "engine/models/SlabMisfit.h"

#include "engine/models/ComplexOps.h"
#include "engine/models/KernelConstants.h"

#include <cmath>
#include <limits>

namespace velloran::engine {
using namespace complex_ops;

SlabMisfit::SlabMisfit(const LineConstants& constants, double thickness, double fc, const double* f,
                       const CComplex* s11, const CComplex* s21, int count, const double* nodeFreqs,
                       int nodeCount, bool withReflection)
    : s11_(s11), s21_(s21), count_(count), nodes_(nodeCount), withReflection_(withReflection),
      sinIncidence_(count), cosIncidence_(count), wave_(count),
      weights_(static_cast<std::size_t>(count) * nodeCount) {
    for (int i = 0; i < count; ++i) {
        // These steps mirror Incidence in SlabKernels.cpp, and the two must change together.
        const double r = std::sqrt(1.0 - std::pow(fc / f[i], 2.0));
        const double thetaI = kKernelHalfPi - std::asin(r);
        sinIncidence_[i] = CComplex::SinMod2Pi(thetaI);
        cosIncidence_[i] = CComplex::CosMod2Pi(thetaI);
        wave_[i] = kKernelTwoPi * f[i] * thickness / constants.speedOfLight;
        for (int a = 0; a < nodeCount; ++a) {
            double w = 1.0;
            for (int b = 0; b < nodeCount; ++b) {
                if (b != a) {
                    // For nodes at 1, 2 and 3 GHz and f = 1.5 GHz the weights are 0.375, 0.75 and
                    // -0.125, with sum 1. Equal node frequencies would divide by zero; a single
                    // node keeps weight 1, a constant material.
                    w *= (f[i] - nodeFreqs[b]) / (nodeFreqs[a] - nodeFreqs[b]);
                }
            }
            weights_[static_cast<std::size_t>(i) * nodeCount + a] = w;
        }
    }
}

// Weights can be negative, so the value may lie outside the range of the node values, even where
// every node is physical.
CComplex SlabMisfit::Interpolate(int i, const CComplex* nodes) const {
    const double* w = &weights_[static_cast<std::size_t>(i) * nodes_];
    CComplex sum(0.0, 0.0);
    for (int a = 0; a < nodes_; ++a) {
        sum = CComplex::Add(sum, nodes[a] * w[a]);
    }
    return sum;
}

void SlabMisfit::Slab(int i, CComplex eps, CComplex mu, CComplex& s11, CComplex& s21,
                      bool reflection) const {
    const CComplex root = Sqrt(Mul(mu, eps));
    const CComplex thetaT = Asin(Div(CComplex(sinIncidence_[i], 0.0), root));
    const CComplex cosT = Cos(thetaT.re, thetaT.im);
    const CComplex z = Sqrt(Div(mu, eps)) * cosIncidence_[i];
    const CComplex gamma = Div(Sub(z, cosT), Add(z, cosT));
    // The index is scaled by the wave factor before cosT multiplies it, as in SlabTransmission;
    // another grouping could round differently.
    const CComplex p = Mul(root * wave_[i], cosT);
    const CComplex t = Exp(Mul(Make(0.0, -1.0), p));
    // SlabS11 and SlabS21 share gamma^2 t^2.
    const CComplex g2 = Mul(gamma, gamma);
    const CComplex t2 = Mul(t, t);
    const CComplex d = 1.0 - Mul(g2, t2);
    s21 = Div(Mul(t, 1.0 - g2), d);
    if (reflection) {
        s11 = Div(Mul(gamma, 1.0 - t2), d);
    }
}

double SlabMisfit::operator()(const CComplex* epsNodes, const CComplex* muNodes) const {
    // No sum exceeds infinity, so the sweep is always summed to the end; with orEqual false an
    // infinite sum would stop it early.
    return Bounded(epsNodes, muNodes, std::numeric_limits<double>::infinity(), true);
}

// With limit 0.5 and two terms of 0.25, the sum reaches 0.5: orEqual carries on, without it the
// trial ends there. A NaN sum fails both compares, so it runs to the end and is returned as NaN.
double SlabMisfit::Bounded(const CComplex* epsNodes, const CComplex* muNodes, double limit,
                           bool orEqual) const {
    // The two totals stay apart until they are compared or returned, since adding the terms in
    // another order could change the last digits.
    double transmission = 0.0;
    double reflection = 0.0;
    const CComplex one(1.0, 0.0);
    for (int i = 0; i < count_; ++i) {
        const CComplex eps = Interpolate(i, epsNodes);
        const CComplex mu = muNodes ? Interpolate(i, muNodes) : one;
        CComplex s11;
        CComplex s21;
        Slab(i, eps, mu, s11, s21, withReflection_);
        transmission += Abs(s21.re - s21_[i].re, s21.im - s21_[i].im);
        if (withReflection_) {
            reflection += Abs(s11.re - s11_[i].re, s11.im - s11_[i].im);
        }
        // Rounded sums of non-negative terms never fall, so the full misfit is at least this.
        const double sum = withReflection_ ? transmission + reflection : transmission;
        if (orEqual ? sum > limit : sum >= limit) {
            return sum;
        }
    }
    return withReflection_ ? transmission + reflection : transmission;
}

} // namespace velloran::engine
