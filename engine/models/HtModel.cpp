// Model 9: a low-loss, non-magnetic sample from its transmission alone. e' is a line across
// the band; e'' follows from the line's drop through a fixed Hilbert-transform factor.

#include "engine/models/HtModel.h"

#include "engine/models/ComplexOps.h"
#include "engine/models/FastTransmission.h"
#include "engine/models/FitResidualCheck.h"
#include "engine/models/KernelConstants.h"
#include "engine/models/PolynomialFit.h"
#include "engine/models/SlabIteration.h"
#include "engine/models/SlabKernels.h"
#include "engine/models/SlabMisfit.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine {
using namespace complex_ops;

namespace {
// Multiplies last minus first real part, which the rule never leaves positive, so the imaginary
// parts inside this model are zero or negative.
constexpr double kHilbertFactor = 0.2206;
constexpr double kFirstStep = 0.1;
constexpr double kLastStep = 1e-8;
constexpr int kMaxSweeps = 100;
// kFullTurn is exactly twice this value, so the search's angle loop stops after two trials, 0 and
// half a turn.
constexpr double kHalfTurn = 3.14159265358979;
constexpr double kFullTurn = 6.28318530717958;
constexpr double kNotShown = 999.0;
} // namespace

// The order matters: first is raised to 1 before last is capped by it, so the cap cannot push last
// below 1. Nodes 3.0 and 2.5 give both an imaginary part of 0.2206 * (2.5 - 3.0) = -0.1103; nodes
// 2.0 and 2.3 become 2.0 and 2.0 without loss. Imaginary parts passed in are overwritten.
void ApplyHtNodeRule(CComplex* nodes, int /*count*/) {
    CComplex& first = nodes[0];
    CComplex& last = nodes[1];
    if (first.re < 1.0) {
        first.re = 1.0;
    }
    if (last.re < 1.0) {
        last.re = 1.0;
    }
    if (first.re < last.re) {
        last.re = first.re;
    }
    const double loss = kHilbertFactor * (last.re - first.re);
    first.im = loss;
    last.im = loss;
}

// The sum is not divided by the number of points, so it grows with the sweep and compares only
// fits of the same points. The nodes are used as given, without ApplyHtNodeRule.
double HtFitError(const CComplex* epsNodes, const double* nodeFreqs, const CData& s21,
                  const SlabGeometry& geometry, int nodeCount) {
    const CFreqList& frequencies = geometry.frequencies;
    const int n = std::min({geometry.count, frequencies.GetSize(), s21.GetSize()});
    const double d = geometry.thickness;
    const double fc = geometry.cutoff;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double f = frequencies[i];
        const CComplex eps = InterpolateLagrange(f, nodeFreqs, epsNodes, nodeCount);
        sum += Abs(Sub(ComputeSlabS21(geometry.constants, d, fc, f, eps, Make(1.0, 0.0)), s21[i]));
    }
    return sum;
}

Material CalculateHtModel(const CData& s11, const CData& s21, const SlabGeometry& geometry,
                          const HtOptions& options, InitialEstimate& estimate,
                          const ConfirmEstimate& confirm) {
    const CFreqList& frequencies = geometry.frequencies;
    const int n = std::min({geometry.count, frequencies.GetSize(), s11.GetSize(), s21.GetSize()});
    Material result;
    if (n <= 0) {
        return result;
    }
    CData& epsOut = result.permittivity;
    CData& muOut = result.permeability;
    for (CData* a : {&epsOut, &muOut}) {
        if (a->GetSize() < n) {
            a->SetSize(n);
        }
    }
    const double* f = frequencies.GetData();
    auto unsolved = [&]() {
        for (int i = 0; i < n; ++i) {
            epsOut[i] = kUnsolvedPoint;
            muOut[i] = kUnsolvedPoint;
        }
        return result;
    };
    // The line needs two distinct end frequencies; without them every point is marked failed.
    if (!(f[0] != f[n - 1])) {
        // A one-point sweep compares f[0] with itself and ends here too, before estimate is
        // changed or confirm is called.
        return unsolved();
    }
    if (!estimate.estimateVerified) {
        estimate.estimateEpsReal = 1.0;
        estimate.estimateEpsImag = 0.0;
        const CComplex e = EstimateFastPermittivity(s11, s21, geometry);
        estimate.estimateEpsReal = e.re;
        estimate.estimateEpsImag = e.im;
    }
    // Confirming before the finite check lets the hook replace an estimate that is not a number.
    Confirm(confirm, estimate);
    // A start the sweep does not decide (a coarse sweep of a long sample) starts no line.
    if (!IsFinite(Make(estimate.estimateEpsReal, estimate.estimateEpsImag))) {
        return unsolved();
    }

    // The search starts from a flat line, for which the rule gives zero loss; the estimate's
    // imaginary part therefore has no effect on the fit.
    CComplex nodes[2] = {Make(estimate.estimateEpsReal, estimate.estimateEpsImag),
                         Make(estimate.estimateEpsReal, estimate.estimateEpsImag)};
    const double nodeFreqs[2] = {f[0], f[n - 1]};
    ApplyHtNodeRule(nodes, 2);
    const SlabMisfit misfit(geometry.constants, geometry.thickness, geometry.cutoff, f,
                            s11.GetData(), s21.GetData(), n, nodeFreqs, 2, false);
    double step = kFirstStep;
    // A kept trial sets best to its misfit, so best stays the nodes' misfit across levels.
    double best = misfit(nodes, nullptr);
    // Each level moves one node at a time until a sweep brings no gain, then refines the step
    // tenfold: a node going from 2.5 to 2.734 can reach 2.7 in tenths and 2.73 in hundredths.
    do {
        int sweeps = 0;
        for (;;) {
            const double start = best;
            for (int j = 0; j < 2; ++j) {
                for (double theta = 0.0; theta < kFullTurn; theta += kHalfTurn) {
                    // Both nodes are saved because the rule can change the one not moved: from 2.5
                    // and 2.5, lowering the first to 2.4 pulls the last down to 2.4 as well.
                    CComplex saved[2] = {nodes[0], nodes[1]};
                    nodes[j] = Add(nodes[j], Make(step * std::cos(theta), step * std::sin(theta)));
                    ApplyHtNodeRule(nodes, 2);
                    const double e = misfit.Bounded(nodes, nullptr, best, true);
                    // A tie is kept, but a misfit that is not a number fails the comparison and
                    // the nodes are restored.
                    if (e <= best) {
                        best = e;
                    } else {
                        nodes[0] = saved[0];
                        nodes[1] = saved[1];
                    }
                }
            }
            ++sweeps;
            // Only a strict gain earns another sweep, so kept ties cannot hold the loop at one
            // level.
            if (!(best < start && sweeps < kMaxSweeps)) {
                break;
            }
        }
        step = step / 10.0;
    } while (step >= kLastStep);

    double maximum = 0.0;
    double sumRe = 0.0;
    double sumIm = 0.0;
    const CComplex one = Make(1.0, 0.0);
    CData s11Fit;
    CData s21Fit;
    s11Fit.SetSize(n);
    s21Fit.SetSize(n);
    for (int i = 0; i < n; ++i) {
        const CComplex e = misfit.Interpolate(i, nodes);
        misfit.Slab(i, e, one, s11Fit[i], s21Fit[i]);
        // The kernels take the negative sign, the result a positive loss: -0.1103 is stored as
        // 0.1103. Zero is written out because negating it would give -0.0.
        epsOut[i] = e.im == 0.0 ? Make(e.re, 0.0) : Make(e.re, -e.im);
        muOut[i] = one;
        const CComplex delta = Sub(s21Fit[i], s21[i]);
        maximum = std::max(maximum, Abs(delta));
        sumRe += delta.re;
        sumIm += delta.im;
    }
    // The first figure is the largest deviation in dB, 0.01 giving -40. The second is the
    // magnitude of the complex mean, in which deviations of opposite sign cancel. kNotShown fills
    // the other slots.
    if (options.observer) {
        options.observer->Statistics({1, options.model, 20.0 * std::log10(maximum), kNotShown,
                                      20.0 * std::log10(Abs(sumRe / n, sumIm / n)), kNotShown,
                                      kNotShown, kNotShown});
    }
    // The line holds a loss only where e' falls across the band: a sample it cannot describe
    // is marked as the polynomial fits mark theirs, not shown as the nearest line.
    SlabGeometry points = geometry;
    // The fitted arrays hold n points, which may be fewer than geometry.count.
    points.count = n;
    MarkPoorFit(result, s11Fit, s21Fit, s11, s21, points, false);
    return result;
}

} // namespace velloran::engine
