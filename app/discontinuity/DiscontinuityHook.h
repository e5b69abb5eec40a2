#pragma once
// The discontinuity step of the results path into the charts. For a channel measured with
// the Nicolson-Ross-Weir model, the half-wavelength resonances of its results (kinds 0, 1
// and 2 of type 8) become discontinuity segments of those containers, which the charts mark
// or bridge; with detection off the segments are emptied.

#include "setup/line/sheet/DiscontinuitySettings.h"

class CLine;
class CActiveMeasMgr;
class CDataContainer;

namespace discontinuity {

// The cutoff the detector is given, in hertz: the channel's cutoff through its own unit.
double CutoffHz(const CLine& line);

// One container: its segments emptied, then rebuilt from its plot data (formats 1, 2, 5, 6)
// with the detector; the bridging flag becomes omit. cutoff in Hz, thickness in metres.
void DetectDiscontinuities(double cutoffHz, double thicknessM, double tolerance, double threshold,
                           bool omit, CDataContainer& container);

// activeChannel: the document's active channel (its model decides, its cutoff and sample
// thickness are used); channel: the number whose result containers are processed. Nothing
// without an active channel or for another model.
void MarkChannelDiscontinuities(const CLine* activeChannel, int channel,
                                const DiscontinuitySettings& settings, CActiveMeasMgr& registry);

} // namespace discontinuity
