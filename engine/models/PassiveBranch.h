#pragma once
// The branch of a sweep whose start came from a dispersive sample's first points. The causal
// lead that start rests on is a local rule: on a resonance's lower flank the phase lags the
// group delay instead of leading it, and the start lies a turn off. The materials of the
// neighbouring branches reproduce the same S-parameters; the sample's is the one without gain.

#include "engine/models/SlabGeometry.h"

#include <cmath>
#include <functional>

namespace velloran::engine {

// The points among the first count of eps and mu (losses positive) of which either Gains;
// marked points and points that are not numbers count as none.
int GainPoints(const CData& eps, const CData& mu, int count);

// Whether a value (loss positive) gains beyond a thousandth of its size: less than that is
// the rounding of a lossless sample.
inline bool Gains(CComplex stored) {
    return stored.im < -1e-3 * CComplex::Abs(stored);
}

// Whether a point's eps and mu (losses positive) both gain: the other root of 1/Lambda, which
// negates both, is then the passive sample's (a phase index below zero).
inline bool GainsInBoth(CComplex eps, CComplex mu) {
    return Gains(eps) && Gains(mu);
}

// The offset, radians, to add to every tracked phase of the sweep: 0 or a multiple of unit up
// to reach of them either way. gainAt(offset) solves the sweep at that offset and returns its
// GainPoints. 0 where the material at 0 has no gain (and, with unique, neither neighbour is
// passive); else the one offset without gain; 0 again where none is passive (the start
// stands, and its gain is the passivity net's); NaN where several are, which nothing decides
// between. gainAt is last called with the offset returned, unless it is NaN.
double PassiveOffset(double unit, int reach, bool unique, const std::function<int(double)>& gainAt);

// Whether a start from the first point's reflection, which reads eps as a non-magnetic
// sample's, is borne out by the material solved from it: mu at the first solved point within
// a twentieth of 1. Where it is not, the start stood for nothing, and nor does the branch.
bool ReflectionStartHolds(const Material& material, int count);

// PassiveOffset over a sweep's tracked logs, ln(1/T) of count points, from which solve()
// fills material, within a turn either way: the logs are left shifted by the offset chosen and
// material solved there. Where the transmission's sign is not known (halfTurns) its phase is
// known to half a turn, and the start's count of them, a rule of the first points' rise,
// stands only where its neighbours are not passive too. True where nothing decides (the
// caller marks the sweep).
template <class Solve>
bool ChoosePassiveBranch(CComplex* logs, int count, Material& material, const Solve& solve,
                         bool halfTurns = false) {
    double applied = 0.0;
    const double unit = halfTurns ? 0.5 * CComplex::kTwoPi : CComplex::kTwoPi;
    const double offset = PassiveOffset(unit, halfTurns ? 2 : 1, halfTurns, [&](double shift) {
        for (int i = 0; i < count; ++i) {
            logs[i].im += shift - applied;
        }
        applied = shift;
        solve();
        return GainPoints(material.permittivity, material.permeability, count);
    });
    return std::isnan(offset);
}

} // namespace velloran::engine
