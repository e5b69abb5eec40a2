#pragma once
// The resonator options of vna-sim, apart from main() so that their rules are tested:
//   --fixture cavity|spdr   a cavity or a split-post dielectric resonator replaces the slab
//   --resonance HZ --q Q    the empty resonance and its loaded Q
//   --volume M3 --sample-volume M3         cavity: its volume and the sample's
//   --sample-thickness M --spdr-k K0,K1    split post: the sample and the filling constant
// The sample's permittivity is --epsilon RE,IM (losses negative). An option given twice
// counts with its last value.

#include "sim/vna/AnalyzerConfig.h"

#include <string>

namespace velloran::sim {

// True when `option` is a resonator option (its value applied); throws
// std::invalid_argument for a value that is not a number or not a fixture's name.
bool applyResonatorOption(AnalyzerConfig& config, const std::string& option,
                          const std::string& value);

// After every option: throws std::invalid_argument, naming the option, when the resonator
// cannot exist (no resonance or Q, a sample larger than the cavity, a gain medium, a
// resonance pushed to or below zero).
void checkResonator(const AnalyzerConfig& config);

} // namespace velloran::sim
