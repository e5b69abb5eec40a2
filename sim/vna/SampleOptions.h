#pragma once
// The options of vna-sim for a dispersive sample and a wider analyzer, apart from main() so
// that their rules are tested:
//   --epsilon-debye ES,EINF,TAU          the sample's permittivity a Debye relaxation
//   --epsilon-lorentz ES,EINF,F0,WIDTH   or a Lorentz resonance (Dispersion.h)
//   --mu-debye US,UINF,TAU               the same forms for its permeability
//   --mu-lorentz US,UINF,F0,WIDTH
//   --max-frequency HZ                   the analyzer's highest frequency, whatever the
//                                        fixture, as a frequency-extension head gives: up
//                                        to 110 GHz
// The forms hold for the bare slab, the line holder's sample and the free-space fixture's;
// --epsilon or --mu after a form makes that quantity constant again, and a form after them
// replaces the constant. The control lines of SampleControl.h change them while it serves.

#include "sim/vna/AnalyzerConfig.h"

#include <string>

namespace velloran::sim {

// The highest frequency --max-frequency takes (Hz).
constexpr double kHighestFrequency = 110e9;

// True when `option` is one of these (its value applied). Throws std::invalid_argument for a
// value it cannot use.
bool applySampleOption(AnalyzerConfig& config, const std::string& option, const std::string& value);

// After every option and the fixture: the analyzer's range from --max-frequency; throws
// std::invalid_argument when it is not above the lowest frequency or above 110 GHz.
void finishSample(AnalyzerConfig& config);

// The lines of `vna-sim --help` that describe these options and the sample's control lines.
std::string sampleHelp();

} // namespace velloran::sim
