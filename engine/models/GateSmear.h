#pragma once
// What an analyzer's time-domain gate smears of a sample's own responses, and the points of a
// solved slab whose material that smear can move. The edge and dip rule of GateDistortion.h
// holds for a gate with smooth edges over a windowed transform; a gate of sharp edges, or one
// over a transform without a window, puts ripples from the band's edges deep into the band, on
// every response that does not lie exactly on the transform's time grid at the gate's centre.
// The normalisation by gated standards cannot take them out: the sample's responses lie
// elsewhere than the standards'.

#include "engine/models/SlabGeometry.h"
#include "model/data/Data.h"

#include <vector>

namespace velloran::engine {

// The gate's transition, each side, as a fraction of its span, by the channel's shape code
// (0 maximum, 1 wide, 2 normal, 3 minimum; any other code is the minimum).
double GateEdgeFraction(int shape);

// The relative change the gate (centre, span in s, shape code) makes of a unit response
// delayed by centre + offset (s), at each of the first n frequencies: the sweep transformed
// without a window, gated and transformed back, as the least careful analyzer does it. Only a
// response on the transform's time grid at the gate's centre passes unchanged.
std::vector<double> GateSmearOfDelay(const CFreqList& frequencies, int n, double centreS,
                                     double spanS, int shape, double offsetS);

// The largest change of any part of e or u that the smear of the gate could make at a point,
// above which the point is marked: a little inside the few thousandths a gated material is
// held to, the estimate being one of size rather than a bound.
inline constexpr double kGateSmearTolerance = 4e-3;

// The points of a slab solved from the gated readings reflection and transmission (at the
// sample's faces) whose e or u (losses positive, as solved) the gate's smear could move by
// more than kGateSmearTolerance: the readings are moved by the largest smear, about each of
// the gates' centres (s), of a response at the centre, half a grid step off it, and as late
// as the sample's first echo (its round trip), each the size of the largest reading within
// the gate's kernel, and solved again in closed form. Unsolved points stay unmarked here; a
// point the moved readings do not solve is marked.
std::vector<bool> GateSmearedPoints(const CData& reflection, const CData& transmission,
                                    const CData& permittivity, const CData& permeability,
                                    const SlabGeometry& geometry, double gateSpanNs, int shape,
                                    const std::vector<double>& centresS);

} // namespace velloran::engine
