#pragma once
// The free-space fixture's options of vna-sim (Fixture.h), apart from main() so that their
// rules are tested:
//   --fixture freespace   two antennas (or the transitions of a corrugated-waveguide kit),
//                         each an error box between its analyzer port and its face of the
//                         sample position; between the faces the sample (the slab of
//                         --epsilon, --mu and --thickness, which is the distance face to
//                         face), the metal plate or nothing
//   --plate-leakage RE,IM what passes the plate from face to face
//   --fixture-errors SET  full (every error term), transmission (the faces at the ports and
//                         only the transmissions' isolation and tracking) or tracking (only
//                         reflection and transmission tracking): a response calibration's
//                         fixture, which it corrects exactly
//   --antenna-standoff M  each antenna's aperture M of air before its face, so that its
//                         reflection towards the sample lies apart from the sample in time
// The analyzer it comes with sweeps up to 20 GHz, has raw error terms of its own ("analyzer
// calibrate" or the stored state "freespace-cal.sta" correct them at the ports; the boxes stay)
// and the boxes' delays lie on the time grid of 201 points from 2 to 18 GHz, so that a gated
// calibration there removes exactly what it assumes it removes. The operator changes the
// standard with the control lines of FreeSpaceControl.h.

#include "sim/vna/AnalyzerConfig.h"

#include <string>

namespace velloran::sim {

// True when `option` is a free-space option (its value applied); --fixture with another name
// takes the fixture out and returns false. Throws std::invalid_argument for a bad value.
bool applyFreeSpaceOption(AnalyzerConfig& config, const std::string& option,
                          const std::string& value);

// After every option: the faces are the sample's (their distance its thickness), the error
// set and the standoff applied; throws std::invalid_argument for a sample that is not
// positive or a standoff with the faces at the ports.
void finishFreeSpace(AnalyzerConfig& config);

// The lines of `vna-sim --help` that describe the fixture and its control lines.
std::string freeSpaceHelp();

} // namespace velloran::sim
