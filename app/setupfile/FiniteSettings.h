#pragma once
// The values of a channel read from a setup file that must be numbers: the sweep and the sample
// holder's dimensions and materials. Measured arrays are not looked at: there a NaN may stand
// for a point that could not be measured.

#include <string>

class CChannelMgr;

namespace setupfile {

// The first value of the channels that is not a finite number, named for the operator
// ("channel 2: the start frequency"); empty when every one is.
std::string FirstNonFiniteSetting(CChannelMgr& channels);

} // namespace setupfile
