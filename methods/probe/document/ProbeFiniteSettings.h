#pragma once
// The values of a probe channel read from a setup file that must be numbers: the sweep, the
// analyzer's settings, the twin line, the probe model's coefficients, the standards and the
// water temperature. Measured arrays are not looked at: a NaN may stand for a point that could
// not be measured.

#include <string>

class CProbeChannelMgr;

namespace vovur::setup {

// The first value of the channels that is not a finite number, named for the operator
// ("channel 2: coefficient a3"); empty when every one is.
std::string FirstNonFiniteSetting(CProbeChannelMgr& channels);

} // namespace vovur::setup
