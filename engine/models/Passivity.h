#pragma once
// The last net under every model: a passive sample has no gain. A solved point whose loss
// e'' or u'' is negative by more than the measurement's uncertainty can move it is not a
// material and is marked; a low-loss point within that uncertainty of zero stays.

#include "engine/models/SlabGeometry.h"

namespace velloran::engine {

// What a model solved its material from: it sets which measured quantities the uncertainty
// moves and how far that moves the material.
enum class SolvedFrom {
    SlabPair,         // eps and mu from the slab's own S11 and S21
    Transmission,     // eps from the slab's S21, mu as given (1)
    BackedReflection, // eps from the reflection of the slab on a backing, mu as given (1)
    TwoThicknesses,   // eps and mu from the short-backed reflections of d and of 2 d
};

// How far a measured reflection and transmission may be off: the moves of the error band.
struct MeasurementUncertainty {
    double reflection = 0.03;
    double transmission = 0.001;
};

// The loss uncertainty at one point: the largest change of e'' (and u'') that moves of the
// measured quantities of at most the given sizes, in any direction, make to first order
// (through the slab forward model's derivatives at the solved material). Infinite where the
// measurement does not determine the quantity; for models that keep mu fixed, mu's is 0.
struct LossUncertainty {
    double eps;
    double mu;
};
LossUncertainty ComputeLossUncertainty(const SlabGeometry& geometry, double f, CComplex eps,
                                       CComplex mu, SolvedFrom from, CComplex backing,
                                       const MeasurementUncertainty& uncertainty = {});

// Marks kUnsolvedPoint in both arrays at every usable point (both arrays, geometry.count and
// the frequencies) where e'' < -(its uncertainty) or u'' < -(its uncertainty). eps and mu hold
// (e', e'') and (u', u''), losses positive; marked points and points that are not numbers stay.
// backing: the backing's reflection per point for BackedReflection (null: a short, -1).
// Returns the number of points marked.
int MarkActivePoints(CData& eps, CData& mu, const SlabGeometry& geometry, SolvedFrom from,
                     const CData* backing = nullptr,
                     const MeasurementUncertainty& uncertainty = {});

} // namespace velloran::engine
