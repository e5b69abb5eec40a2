#pragma once
// The reflection-only models: a slab on a backing of known reflection, and the inversion of
// a slab's own S11 and S21 that the two-thickness and stack models end in.

#include "engine/models/InitialEstimate.h"
#include "engine/models/SlabGeometry.h"

namespace velloran::engine {

// Permittivity (e', e'') per usable point of a sample on a backing of reflection
// backingReflection, from the sample-with-backing reflection; non-magnetic. confirm runs
// first (no estimate of the model's own); the estimate's eps (losses positive) starts the
// first point and every point after an unsolved one. Where the estimate is the default 1 + j0
// and the sweep has two or more points, the start is instead the constant material whose
// backed reflection best matches the sweep, or, for a dispersive sample that no constant fits,
// each part of it (it lies on the sample's electrical length). It starts the point it matches
// best, within the reflection's uncertainty, where the sweep matches no other electrical
// length nearly as well and the root lies within a quarter turn of it. Every other point
// follows its solved neighbours' trend, up and down the sweep; a point that none reaches is
// kUnsolvedPoint. A sweep of a single frequency whose estimate confirm did not verify is
// kUnsolvedPoint (BranchUndecided).
CData CalculateReflectionOnly(const CData& sampleReflection, const CData& backingReflection,
                              const SlabGeometry& geometry, InitialEstimate& estimate,
                              const ConfirmEstimate& confirm);

// d(input reflection of the backed slab)/deps by central difference from a step of
// 2e-7 (1 + j); 0 when no step changes the reflection. Units as in SlabKernels.h.
CComplex BackedSlabReflectionDerivEps(const LineConstants& constants, CComplex loadGamma,
                                      double thickness, double fc, double f, CComplex eps,
                                      CComplex mu);

// Permittivity and permeability of a slab from its S11 and S21 at the usable points, with
// the phase branch tracked from point to point. Unless estimate is verified it is first reset
// to 1 + j0 and its eps set to StartingEstimate of s11 and s21; then confirm runs; the estimate
// gives the branch at the first frequency, and the branch follows the phase of 1/T to the
// nearest whole turn, up or down (PhaseBranch): from a step it cannot decide on every point is
// kUnsolvedPoint. A double-negative estimate (BackwardWave) takes the passive root of a
// falling phase, as does any point whose e'' and u'' would both be gains. A sweep of a single
// frequency whose estimate it did not verify, or an estimate that is not a number, is
// kUnsolvedPoint in both arrays (BranchUndecided). Where the start is a dispersive sample's,
// the branch is the passive one of it and its neighbours, whole turns apart, or half turns
// where the transmission's sign is not known (PassiveOffset); where it is the first point's
// reflection, the solved u must bear it out (ReflectionStartHolds); else every point is
// kUnsolvedPoint.
Material InvertSlabSParameters(const CData& s11, const CData& s21, const SlabGeometry& geometry,
                               InitialEstimate& estimate, const ConfirmEstimate& confirm,
                               bool transmissionSignKnown = true);

} // namespace velloran::engine
