#include "engine/models/SlabSParameters.h"

#include "engine/models/KernelConstants.h"
#include "engine/models/ParallelFor.h"
#include "engine/models/SlabKernels.h"

#include <algorithm>

namespace velloran::engine {

namespace {

bool IsMarked(const CComplex& z) {
    return z.re == kUnsolvedMark;
}
} // namespace

SlabSParameters RecomputeSlabSParameters(const CData& permittivity, const CData& permeability,
                                         const SlabGeometry& geometry) {
    const CFreqList& frequencies = geometry.frequencies;
    const int n = std::max(geometry.count, 0);
    SlabSParameters out;
    CData& s11 = out.s11;
    CData& s21 = out.s21;
    CData& s12 = out.s12;
    CData& s22 = out.s22;
    for (CData* a : {&s11, &s21, &s12, &s22}) {
        a->SetSize(n);
    }
    const int m =
        std::min({n, frequencies.GetSize(), permittivity.GetSize(), permeability.GetSize()});
    const double d = geometry.thickness;
    const double fc = geometry.cutoff;
    ParallelFor(m, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const CComplex e = permittivity[i];
            const CComplex u = permeability[i];
            if (IsMarked(e) || IsMarked(u)) {
                // No material was solved here, so there is no slab to compute.
                s11[i] = s21[i] = s12[i] = s22[i] = CComplex(kUnsolvedMark, kUnsolvedMark);
                continue;
            }
            const double f = frequencies[i];
            const CComplex eps(e.re, -e.im);
            const CComplex mu(u.re, -u.im);
            // One interface and one transmission term serve both S11 and S21.
            const SlabTerms terms = ComputeSlabTerms(geometry.constants, fc, f, eps, mu, d);
            const CComplex r = SlabS11(terms.gamma, terms.transmission);
            const CComplex t = SlabS21(terms.gamma, terms.transmission);
            s11[i] = r;
            s21[i] = t;
            s12[i] = t;
            s22[i] = r;
        }
    });
    return out;
}

} // namespace velloran::engine
