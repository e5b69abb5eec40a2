/*
 * Evaluates the transmission of three cascaded slabs and differentiates it numerically in the
 * middle slab's eps or mu. The two derivative functions wrap ComputeThreeLayerS21 in a lambda that
 * varies one argument and pass it to GrowingStepDifference, so each probe recomputes all three
 * layers.
 */
#include "engine/models/ThreeLayer.h"

#include "engine/models/SlabIteration.h"
#include "engine/models/SlabKernels.h"
#include "engine/models/TwoPortKernels.h"

namespace velloran::engine {

namespace {
// Complex central difference with a step that doubles until the two sides differ; unlike
// CentralDifference it gives the last quotient even when no step changed the function.
template <class F> CComplex GrowingStepDifference(CComplex x, F&& fn) {
    // Doubled before its first use, so the first probes lie 0.002 (1 + j) either side of x.
    CComplex h(0.001, 0.001);
    CComplex plus;
    CComplex minus;
    int doublings = 0;
    // Goes on only while both parts are exactly equal, that is, while the step is lost in
    // rounding. A NaN compares unequal and ends the loop at once.
    do {
        h = h * 2.0;
        plus = fn(CComplex::Add(x, h));
        minus = fn(CComplex::Sub(x, h));
    } while (plus.re == minus.re && plus.im == minus.im && ++doublings < kMaxStepDoublings);
    // The probes are 2h apart, with h the step last used: for fn = 3x the difference is 6h and the
    // quotient 3.
    return CComplex::Div(CComplex::Sub(plus, minus), h * 2.0);
}
} // namespace

CComplex ComputeThreeLayerS21(const LineConstants& constants, double d1, double fc, double f,
                              CComplex eps1, CComplex mu1, double d2, CComplex eps2, CComplex mu2,
                              double d3, CComplex eps3, CComplex mu3) {
    const CComplex l1r = ComputeSlabS11(constants, d1, fc, f, eps1, mu1);
    const CComplex l1t = ComputeSlabS21(constants, d1, fc, f, eps1, mu1);
    const CComplex l2r = ComputeSlabS11(constants, d2, fc, f, eps2, mu2);
    const CComplex l2t = ComputeSlabS21(constants, d2, fc, f, eps2, mu2);
    const CComplex l3r = ComputeSlabS11(constants, d3, fc, f, eps3, mu3);
    const CComplex l3t = ComputeSlabS21(constants, d3, fc, f, eps3, mu3);
    CComplex n11, n21, n12, n22;
    // The order matters: layer 2 comes first, then layer 1, and layer 3 is added to that result. A
    // single slab is symmetric, so its reflection serves as S11 and S22 and its transmission as
    // S21 and S12.
    CascadeTwoPorts(l2r, l2t, l2t, l2r, l1r, l1t, l1t, l1r, n11, n21, n12, n22);
    CComplex s11, s21, s12, s22;
    CascadeTwoPorts(n11, n21, n12, n22, l3r, l3t, l3t, l3r, s11, s21, s12, s22);
    return s21;
}

CComplex ThreeLayerS21DerivEps(const LineConstants& constants, double d1, double fc, double f,
                               CComplex eps1, CComplex mu1, double d2, CComplex eps2, CComplex mu2,
                               double d3, CComplex eps3, CComplex mu3) {
    return GrowingStepDifference(eps1, [&](CComplex e) {
        return ComputeThreeLayerS21(constants, d1, fc, f, e, mu1, d2, eps2, mu2, d3, eps3, mu3);
    });
}

CComplex ThreeLayerS21DerivMu(const LineConstants& constants, double d1, double fc, double f,
                              CComplex eps1, CComplex mu1, double d2, CComplex eps2, CComplex mu2,
                              double d3, CComplex eps3, CComplex mu3) {
    return GrowingStepDifference(mu1, [&](CComplex u) {
        return ComputeThreeLayerS21(constants, d1, fc, f, eps1, u, d2, eps2, mu2, d3, eps3, mu3);
    });
}

} // namespace velloran::engine
