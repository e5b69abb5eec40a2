#pragma once
// The arch options of vna-sim, apart from main() so that their rules are tested:
//   --fixture arch      two horns aimed at a metal plate replace the slab's line; the sample
//                       lying on the plate is --thickness M thick, of --epsilon RE,IM and
//                       --mu RE,IM (losses negative)
//   --incidence DEG     the horns' angle from the plate's normal (0 <= DEG < 90)
// An option given twice counts with its last value; --fixture cavity or spdr after
// --fixture arch takes the arch out again.
//
// The fitted arch's analyzer sweeps 1 GHz to 20 GHz, has small raw error terms of its own
// and a stored state "arch-cal.sta" whose recall turns on the correction of exactly those
// terms. The arch starts in the TE position with the sample on the plate; the operator moves
// it through the control lines of ArchControl.h.

#include "sim/vna/AnalyzerConfig.h"

#include <string>

namespace velloran::sim {

// True when `option` is an arch option (its value applied); --fixture with another fixture's
// name takes the arch out and returns false for the resonator options to read. Throws
// std::invalid_argument for a value that is not a number.
bool applyArchOption(AnalyzerConfig& config, const std::string& option, const std::string& value);

// The arch fitted with the analyzer it comes with (range, raw terms, stored state).
void fitArch(AnalyzerConfig& config);

// After every option: throws std::invalid_argument, naming the option, for an incidence
// outside 0 .. 90 degrees or a sample that is not a slab of positive thickness.
void checkArch(const AnalyzerConfig& config);

// The lines of `vna-sim --help` that describe the arch fixture and its control lines.
std::string archHelp();

} // namespace velloran::sim
