#include "engine/models/SlabSParameters.h"

#include "engine/models/KernelConstants.h"
#include "engine/models/ParallelFor.h"
#include "engine/models/SlabKernels.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine {

namespace {

bool IsMarked(const CComplex& z) {
    return z.re == kUnsolvedMark;
}
} // namespace

SlabSParameters RecomputeSlabSParameters(const CData& permittivity, const CData& permeability,
                                         const SlabGeometry& geometry) {
    SlabSParameters out;
    RecomputeSlabSParameters(permittivity, permeability, geometry, out);
    return out;
}

void RecomputeSlabSParameters(const CData& permittivity, const CData& permeability,
                              const SlabGeometry& geometry, SlabSParameters& out) {
    const CFreqList& frequencies = geometry.frequencies;
    const int n = std::max(geometry.count, 0);
    CData& s11 = out.s11;
    CData& s21 = out.s21;
    CData& s12 = out.s12;
    CData& s22 = out.s22;
    const int m =
        std::min({n, frequencies.GetSize(), permittivity.GetSize(), permeability.GetSize()});
    for (CData* a : {&s11, &s21, &s12, &s22}) {
        a->SetSize(n);
        std::fill(a->begin() + m, a->end(), CComplex());
    }
    const double d = geometry.thickness;
    const double fc = geometry.cutoff;
    const double* freq = frequencies.GetData();
    const CComplex* eIn = permittivity.GetData();
    const CComplex* uIn = permeability.GetData();
    CComplex* o11 = s11.GetData();
    CComplex* o21 = s21.GetData();
    CComplex* o12 = s12.GetData();
    CComplex* o22 = s22.GetData();
    // Without a cutoff the mode meets the slab at one angle over the whole sweep.
    const bool oneAngle = fc == 0.0;
    const ModeAngles lineAngles = ComputeModeAngles(0.0, 1.0);
    ParallelFor(m, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const CComplex e = eIn[i];
            const CComplex u = uIn[i];
            if (IsMarked(e) || IsMarked(u)) {
                // No material was solved here, so there is no slab to compute.
                o11[i] = o21[i] = o12[i] = o22[i] = CComplex(kUnsolvedMark, kUnsolvedMark);
                continue;
            }
            const double f = freq[i];
            const CComplex eps(e.re, -e.im);
            const CComplex mu(u.re, -u.im);
            // One interface and one transmission term serve both S11 and S21.
            const bool shared = oneAngle && f != 0.0 && !std::isnan(f);
            const SlabTerms terms = ComputeSlabTerms(
                geometry.constants, shared ? lineAngles : ComputeModeAngles(fc, f), f, eps, mu, d);
            const CComplex r = SlabS11(terms.gamma, terms.transmission);
            const CComplex t = SlabS21(terms.gamma, terms.transmission);
            o11[i] = r;
            o21[i] = t;
            o12[i] = t;
            o22[i] = r;
        }
    });
}

} // namespace velloran::engine
