#pragma once
// What an analyzer's time-domain gate does to a gated, normalised trace: the points whose
// reading the gate itself distorts, so that no model reads them as the sample's.

#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <vector>

namespace velloran::engine {

// The points whose gated reading the gate itself distorts by more than a tenth of a dB or two:
// within the gate's transition width of either band edge, where the gate's kernel reaches past
// the sweep (about 1/span wide, taken as kEdgeWidthTimesSpan / span), and in a dip, where what
// the gate and the analyzer's window leave of the responses around it (some thousandths of
// their size) is no longer small against the reading: a point more than 6 dB below the
// largest reading within the kernel's half width (1/span) on either side. r holds the
// normalised coefficients, frequencies their points.
// Two gates need no reading at all. One at least twice the sweep's time period (the inverse
// of its step) passes every response whole: nothing is distorted. One narrower than the
// transform window's main lobe (kMainLobeTimesBand over the band) cuts into the response it
// is centred on, and the renormalisation divides by what it passes of it: every point is.
inline constexpr double kEdgeWidthTimesSpan = 1.2;
inline constexpr double kDipBelowNeighbourhood = 0.5;
// The normal transform window (Kaiser, beta 6): its main lobe, null to null, is
// 2 sqrt(1 + (6 / pi)^2) over the band.
inline constexpr double kMainLobeTimesBand = 4.31;
// A material solved from gated readings turns the gate's smear into errors of some percent in
// its losses over a wider edge: where the window falls steeply, three times as far into the
// band.
inline constexpr double kMaterialEdgeWidthTimesSpan = 3.6;
std::vector<bool> GateDistortedPoints(const CData& r, const CFreqList& frequencies,
                                      double gateSpanNs,
                                      double edgeWidthTimesSpan = kEdgeWidthTimesSpan);

// Whether a gate of gateSpanNs is narrower than the window resolves over the band of the first
// n frequencies (every point then distorted).
bool GateNarrowerThanWindow(const CFreqList& frequencies, int n, double gateSpanNs);

} // namespace velloran::engine
