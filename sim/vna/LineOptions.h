#pragma once
// The transmission-line holder's options of vna-sim (LineFixture.h), apart from main() so
// that their rules are tested:
//   --fixture line                 the holder between the ports; the sample is the slab of
//                                  --medium, --epsilon, --mu, --thickness (--broad-wall)
//   --holder-length M              port 1 to port 2
//   --sample-distance M            port 1 to the sample's front face
//   --air-velocity V               of the holder's air, over the speed of light
//   --line-end match|short         the line runs on to port 2, or is shorted behind the load
//   --line-load NAME               what the holder holds at the start (LineFixture.h)
//   --backing-thickness M  --backing-epsilon RE,IM  --backing-mu RE,IM
//   --dielectric-thickness M  --dielectric-epsilon RE,IM
//   --coax-gap D1,D2,D3,D4         the sample's air gap in a coaxial line (m)
//   --waveguide-gap B,D            the sample's air gap in a waveguide (small widths, m)
// An option given twice counts with its last value. The analyzer keeps its own range and has
// raw error terms of its own, which a calibration at its ports removes (the control line
// "analyzer calibrate" stands for one made at its front panel, AnalyzerControl.h); the
// operator changes the load between steps with the control lines of LineControl.h.

#include "sim/vna/AnalyzerConfig.h"

#include <string>

namespace velloran::sim {

// True when `option` is a line option (its value applied); --fixture with another name takes
// the holder out and returns false. Throws std::invalid_argument for a value it cannot use.
bool applyLineOption(AnalyzerConfig& config, const std::string& option, const std::string& value);

// After every option: throws std::invalid_argument, naming the option, for a holder whose
// load does not fit, a sample that is not positive, or a gap that is not one.
void checkLine(const AnalyzerConfig& config);

// The lines of `vna-sim --help` that describe the holder and its control lines.
std::string lineHelp();

} // namespace velloran::sim
