#pragma once
// The Nicolson-Ross model: permittivity and permeability point by point from one reflection
// and one transmission of a slab, with the phase branch tracked along the sweep.

#include "engine/models/InitialEstimate.h"
#include "engine/models/SlabGeometry.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace velloran::engine {

// Material of the usable points of reflection and transmission (S11 and S21 at the sample
// faces). Unless estimate is verified it is first reset to 1 + j0 for eps and mu and eps set
// to StartingEstimate; then confirm runs; the estimate then gives the branch at the first
// frequency (NearestStartingBranch), so that an estimate from the sweep's first points starts
// the sweep on the whole turns they stand for. From there the branch follows the phase of
// 1/T to the nearest whole turn, up or down (PhaseBranch); from a step it cannot decide on (one
// near half a turn, or one the model's own estimate puts there) every point is kUnsolvedPoint.
// A double-negative estimate (BackwardWave) takes the passive root of a falling phase, negative
// e' and u', as does any point whose e'' and u'' would both be gains. Where the model's own
// start is a dispersive sample's, the branch is the passive one of it and its neighbours
// (PassiveOffset); where it is the first point's reflection, the solved u must bear it out
// (ReflectionStartHolds); else every point is kUnsolvedPoint. A sweep of a single frequency
// whose estimate confirm did not verify is kUnsolvedPoint in both arrays (BranchUndecided).
// The points `distorted` holds true for (a gate's doing, not the sample's) are
// kUnsolvedPoint: the estimate and the branch start at the first point it does not, and the
// branch steps over them.
Material CalculateNrwModel(const CData& reflection, const CData& transmission,
                           const SlabGeometry& geometry, InitialEstimate& estimate,
                           const ConfirmEstimate& confirm, const std::vector<bool>& distorted = {});

// Starting value of eps*mu (real) from the delay of the transmission's largest time
// response, over geometry.count points (cut to what transmission and frequencies hold); 1 + j0
// without points or without a delay.
CComplex EstimateFromTimeDelay(const CData& transmission, const SlabGeometry& geometry);

// Whole guided wavelengths in a sample of thickness metres at firstFrequency (Hz), fc in Hz,
// from the estimates (kernel sign), negative for a backward wave (BackwardWave); 0 when that
// is not a number, clamped to the int range.
int InitialBranchIndex(const LineConstants& constants, double fc, double firstFrequency,
                       CComplex epsEstimate, CComplex muEstimate, double thickness);

// The whole-turn count that puts the first point's phase, principalPhase (arg of 1/T, in
// (-pi, pi]) plus whole turns, nearest the estimated electrical length; arguments otherwise as
// InitialBranchIndex. 0 when that is not a number, clamped to the int range.
double NearestStartingBranch(const LineConstants& constants, double fc, double firstFrequency,
                             CComplex epsEstimate, CComplex muEstimate, double thickness,
                             double principalPhase);

// eps*mu (real) at the first frequency from the phase of the transmission term T that the
// reflection and the transmission give over the sweep's first points (WindowStartingProduct):
// NaN where no whole-turn count agrees with it; none with fewer than two points, where that
// phase does not fit a constant material or where the count that agrees is a backward wave.
std::optional<double> GroupDelayEstimate(const CData& reflection, const CData& transmission,
                                         const SlabGeometry& geometry);

// The eps*mu of WindowStartingProduct + j0 where it is defined. Otherwise EstimateFromTimeDelay
// where the span resolves the delay its peak stands for (the delay at least 2/span); otherwise
// the permittivity of the first point's reflection, real part raised to 1 and losses dropped
// (1 + j0 when that is not a number).
CComplex StartingEstimate(const CData& reflection, const CData& transmission,
                          const SlabGeometry& geometry);

// How the models that start from the delay settle their estimate: unless it is verified, eps
// becomes StartingEstimate and mu 1 + j0 (for a backward wave both negated); then confirm
// runs. A start that no whole-turn count agrees with is NaN, which marks the sweep. Where the
// transmission's sign is not known (transmissionSignKnown clear), its phase counts half turns.
// Where the start came from (SweepStartKind); Operator where the estimate is verified.
enum class SweepStartKind {
    Window,     // the sweep's first points, a constant material's
    Dispersive, // the same of a dispersive sample (PassiveOffset then decides)
    Delay,      // the delay of the transmission's time response
    Reflection, // the first point's reflection, a non-magnetic sample's (ReflectionStartHolds)
    Operator,
};
SweepStartKind SettleStartingEstimate(const CData& reflection, const CData& transmission,
                                      const SlabGeometry& geometry, InitialEstimate& estimate,
                                      const ConfirmEstimate& confirm,
                                      bool transmissionSignKnown = true);

// Whether a sample of these estimates (kernel sign) carries a backward wave: both real parts
// negative, so that its index is negative and its phase falls as the frequency rises.
inline bool BackwardWave(CComplex epsEstimate, CComplex muEstimate) {
    return epsEstimate.re < 0.0 && muEstimate.re < 0.0;
}

// Whether the first points frequencies hold two that differ.
inline bool SpansFrequencies(const CFreqList& frequencies, int points) {
    const int n = std::min(points, frequencies.GetSize());
    for (int i = 1; i < n; ++i) {
        if (frequencies[i] != frequencies[0]) {
            return true;
        }
    }
    return false;
}

// Whether a model whose branch the sweep decides (by the delay of the transmission, or the
// round trip of the reflection) must mark its points instead: a single frequency, however many
// points repeat it, has no delay, and every whole turn fits it, so only an estimate the
// operator confirmed decides it.
inline bool BranchUndecided(const CFreqList& frequencies, int points,
                            const InitialEstimate& estimate) {
    return !estimate.estimateVerified && !SpansFrequencies(frequencies, points);
}

} // namespace velloran::engine
