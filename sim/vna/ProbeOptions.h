#pragma once
// The probe-fixture options of vna-sim, apart from main() so that their rules are tested:
//   --fixture probe            the coaxial probe replaces the slab (see ProbeFixture.h)
//   --probe-type N             0 .. 3
//   --material air|short|load|water|sample    what is under the probe
//   --water-temperature C      water at C degrees Celsius (also chooses water)
//   --epsilon RE,IM            the sample (losses negative; also chooses the sample)
//   --debye EPS_S,EPS_INF,TAU  a Debye sample, tau in s (also chooses the sample)
//   --probe-noise DB           repeatable noise of DB dB on every reading of port 1 (0 to 1)
// For every option the last occurrence wins.

#include "sim/vna/AnalyzerConfig.h"

#include <string>

namespace velloran::sim {

// True when the option was the probe's alone (its value applied). --epsilon also sets the
// probe's sample and answers false, so that the slab takes it too. Throws
// std::invalid_argument for a value that does not fit.
bool applyProbeOption(AnalyzerConfig& config, const std::string& option, const std::string& value);

} // namespace velloran::sim
