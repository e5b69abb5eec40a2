#pragma once
// The two-thickness model's reduction: the reflections of one and of two sample thicknesses
// on a short become the S11 and S21 of the single slab, which the slab inversion solves.

#include "engine/models/InitialEstimate.h"
#include "engine/models/SlabGeometry.h"

namespace velloran::engine {

// The square roots s kept continuous along the sweep from first (one of the roots at point 0):
// a step of a quarter turn or more between neighbours takes the other sign. decided, where
// given, is the number of leading points from which on no step comes near a quarter turn
// either way: past them the sweep is too coarse to tell the roots apart.
CData ContinuousRoots(const CData& s, CComplex first, int* decided = nullptr);

struct TwoThicknessSlab {
    CData reflection;   // the single slab's S11
    CData transmission; // its S21, the root continuous from the sign nearer the estimate
    int decided = 0;    // leading points whose root the sweep decides (ContinuousRoots)
};

// single and twice: the reflections at the sample faces, geometry.count points each. Unless
// the estimate is verified it is settled from the decided points (confirm runs either way);
// the sign of the first root is the one whose solution lies nearer the estimate's eps * mu.
TwoThicknessSlab SolveTwoThicknessSlab(const CData& single, const CData& twice,
                                       const SlabGeometry& geometry, InitialEstimate& estimate,
                                       const ConfirmEstimate& confirm);

// The slab inversion of a solved two-thickness slab over geometry.count points: the decided
// ones inverted with the transmission's sign unknown (InvertSlabSParameters), the rest
// kUnsolvedPoint.
Material InvertTwoThicknessSlab(const TwoThicknessSlab& slab, const SlabGeometry& geometry,
                                InitialEstimate& estimate, const ConfirmEstimate& confirm);

} // namespace velloran::engine
