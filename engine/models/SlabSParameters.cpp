/*
 * Turns stored permittivity and permeability back into the four S-parameter arrays of a slab. The
 * value-returning overload delegates to the one that fills out, which sizes the arrays, zeroes
 * their tail and lets ParallelFor hand index ranges to slab_points::Slab.
 */
#include "engine/models/SlabSParameters.h"

#include "engine/models/ParallelFor.h"
#include "engine/models/SlabPoints.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine {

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
        // With count 5 and only 3 stored permittivities, m is 3 and points 3 and 4 become zero
        // here; reused arrays could otherwise show old values.
        std::fill(a->begin() + m, a->end(), CComplex());
    }
    const slab_points::Stored material{frequencies.GetData(), permittivity.GetData(),
                                       permeability.GetData()};
    // The raw pointers are taken after SetSize, which may move the storage.
    const slab_points::SParameters points{s11.GetData(), s21.GetData(), s12.GetData(),
                                          s22.GetData()};
    ParallelFor(
        m, [&](int begin, int end) { slab_points::Slab(geometry, material, points, begin, end); });
}

} // namespace velloran::engine
