#pragma once
// The S-parameters of a slab of a solved material: what the calculated set shows.

#include "engine/models/SlabGeometry.h"

namespace velloran::engine {

struct SlabSParameters {
    CData s11, s21, s12, s22;
};

// S-parameters of the slab of geometry (thickness, cutoff, frequencies) with the stored
// material (losses positive) at point i; each array holds max(count, 0) points, zero past
// what frequencies and the material hold, 9999 + j9999 where the material is marked 9999.
SlabSParameters RecomputeSlabSParameters(const CData& permittivity, const CData& permeability,
                                         const SlabGeometry& geometry);
// The same into out's arrays, whose storage is kept where it is large enough.
void RecomputeSlabSParameters(const CData& permittivity, const CData& permeability,
                              const SlabGeometry& geometry, SlabSParameters& out);

} // namespace velloran::engine
