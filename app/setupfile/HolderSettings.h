#pragma once
// The sample holder of each channel read from a setup file, held to the rule the holder page and
// the bus hold it to: a holder no holder can be (a negative or overlong length, a holder
// shorter than the sample's place in it) would be measured and calculated with as if it were.

#include <string>

class CChannelMgr;

namespace setupfile {

// The first channel whose holder cannot be, with the reason ("channel 2: The sample holder
// length 5 mm is shorter than ..."); empty when every holder can be.
std::string FirstImpossibleHolder(CChannelMgr& channels);

// Refuses a file whose channels hold such a holder (as FirstImpossibleHolder names it; empty
// when none): the file is read whole or not at all.
void RefuseImpossibleHolder(const std::string& inChannels);

} // namespace setupfile
