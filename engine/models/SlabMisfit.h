#pragma once
// The misfit of the pattern-search fits, evaluated many thousands of times per fit: the sum
// over the sweep of |S21 of a slab - measured S21| (plus the same for S11 when the reflection
// counts), the slab's material interpolated through a set of nodes.
//
// It gives, bit for bit, what the plain evaluation through InterpolateLagrange,
// ComputeSlabS11 and ComputeSlabS21 gives (the fits' search path depends on
// every digit), only faster: the Lagrange weights and the mode angle of every sweep point are
// formed once per fit, and one interface reflection and transmission term serve both
// S-parameters. The kernel's order of operations is repeated here exactly; the tests compare
// the two evaluations for equality.

#include "engine/models/LineConstants.h"
#include "model/data/Complex.h"

#include <vector>

namespace velloran::engine {

class SlabMisfit {
public:
    // f, s11, s21: count points; nodeFreqs: nodeCount distinct node frequencies. s11 is read
    // only with withReflection. thickness in metres, fc in Hz.
    SlabMisfit(const LineConstants& constants, double thickness, double fc, const double* f,
               const CComplex* s11, const CComplex* s21, int count, const double* nodeFreqs,
               int nodeCount, bool withReflection);

    // mu nodes null: mu = 1 + j0 at every point.
    double operator()(const CComplex* epsNodes, const CComplex* muNodes) const;

    // The same misfit for a search that keeps a trial only when it is below limit (or, with
    // orEqual, not above it): once the running sum, which only grows, rules the trial out,
    // the rest of the sweep is skipped and the partial sum returned. A kept trial is summed
    // to the end, so its misfit is the full value.
    double Bounded(const CComplex* epsNodes, const CComplex* muNodes, double limit,
                   bool orEqual) const;

    // The material at sweep point i and the slab's S-parameters there.
    CComplex Interpolate(int i, const CComplex* nodes) const;
    // s11 is left as it was without reflection.
    void Slab(int i, CComplex eps, CComplex mu, CComplex& s11, CComplex& s21,
              bool reflection = true) const;

    int Count() const { return count_; }

private:
    const CComplex* s11_;
    const CComplex* s21_;
    int count_;
    int nodes_;
    bool withReflection_;
    std::vector<double> sinIncidence_;
    std::vector<double> cosIncidence_;
    std::vector<double> wave_;    // 2 pi f d / c of the transmission term
    std::vector<double> weights_; // Lagrange weight of node j at point i: [i * nodes + j]
};

} // namespace velloran::engine
