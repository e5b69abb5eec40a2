// The models compose the slab kernels with the unchanging layers computed once per point; the
// composition must give exactly the kernels' values, or the models' iterations would change.

#include "engine/models/LayerCache.h"

#include "engine/models/SlabIteration.h"
#include "engine/models/ThreeLayer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace velloran::engine;

using velloran::engine::SlabOf;
using velloran::engine::SlabPair;

// Bit for bit, a value that is not a number matching one that is not a number.
void ExpectSame(CComplex a, CComplex b) {
    // EXPECT_EQ compares with ==, under which a NaN differs even from itself, so a pair of NaNs is
    // let past before the comparison. A NaN on one side only still fails.
    if (!(std::isnan(a.re) && std::isnan(b.re))) {
        EXPECT_EQ(a.re, b.re);
    }
    if (!(std::isnan(a.im) && std::isnan(b.im))) {
        EXPECT_EQ(a.im, b.im);
    }
}

TEST(LayerCache, CompositionsAreExactlyTheKernels) {
    // The third slab has no thickness, and the last is so lossy that its transmission falls to
    // about e^-73: 2 pi f / c = 363 per metre, times 0.3 m, times 0.67, the imaginary part of
    // sqrt(80 - 12j).
    const struct {
        double d, fc, f;
        CComplex eps, mu;
    } cases[] = {
        {0.004, 0.0, 5e9, {3.0, -0.2}, {1.5, -0.1}},
        {0.010, 6.557e9, 9.1e9, {6.0, -0.5}, {1.0, 0.0}},
        {0.0, 0.0, 1e9, {2.2, -0.01}, {1.0, 0.0}},
        {0.3, 0.0, 17.3e9, {80.0, -12.0}, {1.0, 0.0}},
    };
    const LineConstants constants;
    const CComplex one(1.0, 0.0);
    const CComplex backingEps(2.2, -0.01), dielectricEps(6.89, -0.12);
    for (const auto& c : cases) {
        const SlabPair s = SlabOf(constants, c.d, c.fc, c.f, c.eps, c.mu);
        ExpectSame(s.s11, ComputeSlabS11(constants, c.d, c.fc, c.f, c.eps, c.mu));
        ExpectSame(s.s21, ComputeSlabS21(constants, c.d, c.fc, c.f, c.eps, c.mu));

        const SlabPair before = SlabOf(constants, 0.003, c.fc, c.f, backingEps, one);
        const SlabPair after = SlabOf(constants, 0.00225, c.fc, c.f, dielectricEps, one);
        // The composition takes the slabs in their order along the line, the kernel the middle
        // layer first and then the outer two.
        ExpectSame(velloran::engine::ThreeLayerS21(before, s, after),
                   ComputeThreeLayerS21(constants, c.d, c.fc, c.f, c.eps, c.mu, 0.003, backingEps,
                                        one, 0.00225, dielectricEps, one));
        // Only the middle slab is computed anew for a trial eps; before and after are reused.
        auto stack = [&](CComplex e) {
            return velloran::engine::ThreeLayerS21(
                before, SlabOf(constants, c.d, c.fc, c.f, e, c.mu), after);
        };
        CComplex slope;
        // The slopes must agree exactly, so this step has to match the kernel's own: another one
        // would change the difference quotient.
        if (velloran::engine::CentralDifference(c.eps, CComplex(0.001, 0.001), stack, slope)) {
            ExpectSame(slope, ThreeLayerS21DerivEps(constants, c.d, c.fc, c.f, c.eps, c.mu, 0.003,
                                                    backingEps, one, 0.00225, dielectricEps, one));
        }
        for (CComplex load : {CComplex(-1.0, 0.0), CComplex(0.3, -0.4)}) {
            ExpectSame(velloran::engine::BackedReflection(load, s),
                       ComputeBackedSlabReflection(constants, load, c.d, c.fc, c.f, c.eps, c.mu));
        }
    }
}

} // namespace
