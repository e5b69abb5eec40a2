#include "engine/models/TwoThickness.h"

#include "engine/models/Nrw.h"
#include "engine/models/ReflectionOnly.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine {

namespace {
constexpr double kQuarterTurn = 1.5707963267948966; // pi/2
// The longest step of the root kept that the sweep decides: the other root then steps by
// five eighths of a half turn or more.
constexpr double kDecidedStep = 0.75 * kQuarterTurn;
} // namespace

CData ContinuousRoots(const CData& s, CComplex first, int* decided) {
    CData out = s;
    CComplex previous = first;
    int undecidedAt = s.GetSize();
    for (int i = 0; i < s.GetSize(); ++i) {
        CComplex chosen = s[i];
        if (i == 0) {
            chosen = first;
        } else {
            double step = std::abs(CComplex::Arg(CComplex::Div(previous, s[i])));
            if (!(step < kQuarterTurn)) {
                chosen = CComplex(-s[i].re, -s[i].im);
                step = std::abs(CComplex::Arg(CComplex::Div(previous, chosen)));
            }
            if (!(step <= kDecidedStep) && undecidedAt == s.GetSize()) {
                undecidedAt = i;
            }
        }
        previous = chosen;
        out[i] = chosen;
    }
    if (decided != nullptr) {
        *decided = undecidedAt;
    }
    return out;
}

TwoThicknessSlab SolveTwoThicknessSlab(const CData& single, const CData& twice,
                                       const SlabGeometry& geometry, InitialEstimate& estimate,
                                       const ConfirmEstimate& confirm) {
    const int n = geometry.count;
    TwoThicknessSlab slab;
    slab.reflection.SetSize(n);
    slab.transmission.SetSize(n);
    const CComplex one(1.0, 0.0);
    for (int i = 0; i < n; ++i) {
        const CComplex ai = single[i];
        const CComplex a2 = CComplex::Mul(ai, ai);
        const CComplex s11 = CComplex::Div(
            CComplex::Add(a2, twice[i]),
            CComplex::Sub(CComplex::Add(CComplex::Add(one, CComplex::Mul(ai, twice[i])), ai), a2));
        slab.reflection[i] = s11;
        slab.transmission[i] =
            CComplex::Sqrt(CComplex::Mul(CComplex::Sub(s11, ai), CComplex::Add(one, s11)));
    }
    if (n == 0) {
        Confirm(confirm, estimate);
        return slab;
    }
    // The root's sign is judged against the estimate of the whole sweep: one point alone has
    // no delay to estimate from. The sign does not move the delay peak, so the roots kept
    // continuous from a first + sign serve for it. A verified estimate reads no roots.
    int decided = n;
    const CData continuous = ContinuousRoots(slab.transmission, slab.transmission[0], &decided);
    SlabGeometry settled = geometry;
    settled.count = decided;
    SettleStartingEstimate(slab.reflection, continuous, settled, estimate, confirm, false);
    CComplex firstRoot = slab.transmission[0];
    {
        // The root's sign at the first point: the solution nearer the estimate.
        CData r1, t1, t2;
        r1.Add(slab.reflection[0]);
        t1.Add(firstRoot);
        t2.Add(CComplex(-firstRoot.re, -firstRoot.im));
        SlabGeometry first = geometry;
        first.count = 1;
        InitialEstimate kept = estimate;
        kept.estimateVerified = true;
        const Material m1 = InvertSlabSParameters(r1, t1, first, kept, {});
        const Material m2 = InvertSlabSParameters(r1, t2, first, kept, {});
        // The sign moves the phase by half a turn, which shows in eps*mu: eps alone cannot
        // tell the roots of a magnetic sample apart.
        const CComplex product = CComplex::Mul(CComplex(kept.estimateEpsReal, kept.estimateEpsImag),
                                               CComplex(kept.estimateMuReal, kept.estimateMuImag));
        auto solved = [](const Material& m) {
            return CComplex::Mul(m.permittivity[0], m.permeability[0]);
        };
        if (CComplex::Abs(CComplex::Sub(solved(m2), product)) <
            CComplex::Abs(CComplex::Sub(solved(m1), product))) {
            firstRoot = CComplex(-firstRoot.re, -firstRoot.im);
        }
    }
    slab.transmission = ContinuousRoots(slab.transmission, firstRoot);
    slab.decided = decided;
    return slab;
}

Material InvertTwoThicknessSlab(const TwoThicknessSlab& slab, const SlabGeometry& geometry,
                                InitialEstimate& estimate, const ConfirmEstimate& confirm) {
    SlabGeometry decided = geometry;
    decided.count = std::min(slab.decided, geometry.count);
    Material material = InvertSlabSParameters(slab.reflection, slab.transmission, decided, estimate,
                                              confirm, false);
    const int n = std::max(0, geometry.count);
    const int solved = material.permittivity.GetSize();
    material.permittivity.SetSize(n);
    material.permeability.SetSize(n);
    for (int i = solved; i < n; ++i) {
        material.permittivity[i] = kUnsolvedPoint;
        material.permeability[i] = kUnsolvedPoint;
    }
    return material;
}

} // namespace velloran::engine
