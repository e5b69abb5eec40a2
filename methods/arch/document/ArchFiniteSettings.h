#pragma once
// The values of an arch channel read from a setup file that must be numbers: the sweep, the
// analyzer's settings, the gate, the holder's dimensions and the physical constants. Measured
// arrays are not looked at: a NaN may stand for a point that could not be measured.

#include <string>

class CArchChannelMgr;

namespace archfile {

// The first value of the channels that is not a finite number, named for the operator
// ("channel 1: the gate span"); empty when every one is.
std::string FirstNonFiniteSetting(CArchChannelMgr& channels);

} // namespace archfile
